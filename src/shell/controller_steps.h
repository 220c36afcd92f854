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

#include <optional>
#include <string>
#include <vector>

#include "platform/window/platform_events.h"

namespace orva {

// The id the script's own controller has in a headless run.
inline constexpr int SCRIPT_CONTROLLER_ID = 0x7FFF;
inline constexpr const char* SCRIPT_CONTROLLER_NAME = "Scripted controller";

// The script line (without its time) for a controller event; empty for
// any other event.
std::string controller_step_text(const InputEvent& e);

// A step's words after its time (the action first) as the controller
// records it plays, in order: nothing when the action is not a
// controller's; false (and `error`) when it is one written wrongly.
std::optional<bool> parse_controller_step(const std::vector<std::string>& words, std::vector<InputEvent>& out,
                                          std::string& error);

// The record that plugs the script's controller in.
InputEvent script_controller_added();

}  // namespace orva
