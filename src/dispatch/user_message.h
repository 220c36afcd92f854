// The one way a service shows a message to the user: a modal box that
// returns when it has been dismissed.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace orva {

inline void show_user_message(Runtime& rt, std::string_view text) {
  if (rt.machine.host) rt.machine.host->show_message(text);
}

}  // namespace orva
