#include "shell/shell_events.h"

#include "runtime/runtime.h"
#include "shell/shell_state.h"
#include "shell/window_notifications.h"

namespace orva {

RuntimeCommand ShellEvents::input(const InputEvent& event) {
  // The player has acted: from now on the image's frame requests are
  // carried out as asked, full screen or not.
  if (event.kind == InputKind::KeyDown || event.kind == InputKind::ButtonDown) {
    rt_.shell.full_screen_held.store(false);
  }
  return input_.handle(event);
}

void ShellEvents::window(WindowNotice notice) {
  if (notice == WindowNotice::ExitedFullScreen) rt_.shell.full_screen_held.store(false);
  switch (notice) {
    case WindowNotice::Activated: input_.activation(true); break;
    case WindowNotice::Deactivated: input_.activation(false); break;
    default: handle_window_notice(rt_, notice); break;
  }
}

}  // namespace orva
