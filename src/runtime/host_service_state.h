// State of the host services that the rest of the runtime configures: the
// hook that hands pending screen changes to the presentation before a pause,
// the name under which the games' texts know the command key, and the clock
// the image reads.
#pragma once

#include <string>

#include "runtime/run_clock.h"

namespace orva {

struct Runtime;

// Hands the screen area changed since the last hand-over to the presentation
// and returns when the main thread has taken it; does nothing when the area
// is empty. Called by sleep_ms before it pauses.
using FlushHook = void (*)(Runtime&);

struct HostServiceState {
  FlushHook flush_before_sleep = nullptr;
  // The platform's command modifier key: the Ctrl key on Linux keyboards. A
  // platform whose command key is the Command key sets "Cmd".
  std::string command_key_name = "Ctrl";
  RunClock clock;
};

}  // namespace orva
