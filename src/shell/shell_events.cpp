/*
 * Sends activation changes to the input translator and leaves the other window notices to
 * handle_window_notice, which needs the runtime.
 */
#include "shell/shell_events.h"

#include "shell/window_notifications.h"

namespace orva {

void ShellEvents::window(WindowNotice notice) {
  switch (notice) {
    case WindowNotice::Activated: input_.activation(true); break;
    case WindowNotice::Deactivated: input_.activation(false); break;
    default: handle_window_notice(rt_, notice); break;
  }
}

}  // namespace orva
