#include "shell/shell_events.h"

#include "runtime/runtime.h"
#include "shell/shell_state.h"
#include "shell/window_notifications.h"
#include "vm/event_codes.h"
#include "vm/vm_thread.h"

namespace orva {

RuntimeCommand ShellEvents::input(const InputEvent& event) {
  // The player has acted: from now on the image's frame requests are
  // carried out as asked, full screen or not.
  if (event.kind == InputKind::KeyDown || event.kind == InputKind::ButtonDown) {
    rt_.shell.full_screen_held.store(false);
  }
  return input_.handle(event);
}

bool ShellEvents::close_unanswered() const {
  return rt_.shell.close_requested.load() || (rt_.vm.vm_busy.load() && rt_.vm.current_code.load() == EV_CLOSE_REQUEST);
}

void ShellEvents::window(WindowNotice notice) {
  if (notice == WindowNotice::ExitedFullScreen) rt_.shell.full_screen_held.store(false);
  if (notice == WindowNotice::CloseButton) {
    // Clicks in quick succession are one request (a double click); a game
    // that answers at all answers well within the gap.
    constexpr auto SAME_REQUEST = std::chrono::milliseconds(250);
    const auto now = std::chrono::steady_clock::now();
    if (!close_unanswered()) {
      first_close_ = now;
    } else if (unanswered_close_ && now - first_close_ >= SAME_REQUEST) {
      unanswered_close_();
      return;
    }
  }
  switch (notice) {
    case WindowNotice::Activated: input_.activation(true); break;
    case WindowNotice::Deactivated: input_.activation(false); break;
    default: handle_window_notice(rt_, notice); break;
  }
}

}  // namespace orva
