// The keys only the configuration file has (the command line has no
// options for them): the runtime's own keys and the game controller.
//
//   quit-key = ctrl+q            fullscreen-key = alt+return
//   screenshot-key = ctrl+f12    (a key name with ctrl+, shift+, alt+)
//   controller = PART            the controller whose name holds PART; none: no controller
//   controller-speed = 900       pointer speed, view pixels a second (1-10000)
//   controller-dead-zone = 15    percent of the stick's travel (0-90)
//   controller-slow = 25         percent of the speed with the left trigger held (1-100)
//   controller-BUTTON = TARGET   BUTTON: a, b, x, y, back, guide, start, leftstick,
//                                rightstick, leftshoulder, rightshoulder, dpup,
//                                dpdown, dpleft, dpright, misc; TARGET: a key
//                                chord, mouse-left, mouse-right, mouse-middle, none
#pragma once

#include <vector>

#include "command_line/option_table.h"
#include "shell/controller_settings.h"
#include "shell/runtime_keys.h"

namespace orva {

// The table of those keys, storing into `keys` and `controller`.
std::vector<OptionSpec> player_keys(RuntimeKeys& keys, ControllerSettings& controller);

}  // namespace orva
