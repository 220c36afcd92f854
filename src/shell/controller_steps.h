// Game controllers in scripts: the steps a script writes for them and the
// one line a recording writes for a controller event.
//
//   +0    padconnect [NAME]     a controller is plugged in (the script's own)
//   +0    paddisconnect         and pulled out
//   +0    pad a                 button down and up; `paddown a`, `padup a`
//   +0    stick left 100 0      the stick (left or right) at X% and Y% of its
//                               travel (-100..100, y down)
//   +0    trigger left 100      a trigger at N% (0..100)
//   +0    padaxis leftx -32768  an axis at its raw value
//
// A controller step before any padconnect plugs the script's controller in
// first.
#pragma once

#include <string>

#include "platform/window/platform_events.h"

namespace orva {

// The id the script's own controller has in a headless run.
inline constexpr int SCRIPT_CONTROLLER_ID = 0x7FFF;
inline constexpr const char* SCRIPT_CONTROLLER_NAME = "Scripted controller";

// The script line (without its time) for a controller event; empty for
// any other event.
std::string controller_step_text(const InputEvent& e);

}  // namespace orva
