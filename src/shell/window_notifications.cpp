#include "shell/window_notifications.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "platform/window/platform.h"
#include "runtime/runtime.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "vm/event_codes.h"

namespace orva {

namespace {

uint16_t clamp_u16(int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 0xFFFF)); }

// Posts at once when no screen change waits for the VM thread, else after
// the waiting ones.
void post_after_changes(Runtime& rt, uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  WindowState& w = rt.window;
  // The test and the post happen under one lock, so the VM thread cannot be halfway through the
  // waiting changes when the event goes out.
  std::lock_guard<std::mutex> guard(w.changes_lock);
  if (w.changes.empty()) {
    rt.vm.queue.post(code, p1, p2, p3);
    return;
  }
  ScreenChange c;
  // With set_size off, apply_screen_changes only posts the event and leaves the bitmap alone.
  c.set_size = false;
  c.post = true;
  c.code = code;
  c.p1 = p1;
  c.p2 = p2;
  c.p3 = p3;
  // changes_pending needs no store here: the list is not empty, so queue_screen_change has already
  // set the flag, and it is cleared only together with the list.
  w.changes.push_back(c);
}

void refresh_full_screen(Runtime& rt) {
  rt.shell.full_screen.store(rt.platform->has_window() && rt.platform->window_full_screen());
}

void set_client_size_report(Runtime& rt, int32_t width, int32_t height) {
  rt.shell.client_width.store(width);
  rt.shell.client_height.store(height);
}

void frame_changed(Runtime& rt) {
  WindowState& w = rt.window;
  // The guard stops a notice that arrives while this one is being handled. title_change_busy is
  // set around the platform's set_title, so frame notices raised by a title change are ignored.
  if (w.frame_change_guard || w.title_change_busy.load()) return;
  w.frame_change_guard = true;
  Platform& p = *rt.platform;
  if (!p.has_window()) {
    w.frame_change_guard = false;
    return;
  }
  const ViewSize size = current_view_size(rt);
  ScreenChange change;
  change.width = size.width;
  change.height = size.height;
  change.exchange = true;
  // While apply_frame_request is changing the window, the size is still queued but neither
  // remembered nor reported. Otherwise a new size may enlarge the bitmap, and it is reported only
  // once the image has started.
  if (!rt.shell.frame_change_busy.load() && (size.width != w.last_view_width || size.height != w.last_view_height)) {
    w.last_view_width = size.width;
    w.last_view_height = size.height;
    change.grow = true;
    change.report = rt.shell.started.load();
  }
  queue_screen_change(rt, change);
  refresh_full_screen(rt);
  w.frame_change_guard = false;
}

void resized(Runtime& rt) {
  Platform& p = *rt.platform;
  refresh_full_screen(rt);
  const ViewSize size = p.view_size();
  ScreenChange change;
  change.width = size.width;
  change.height = size.height;
  int32_t report_width = size.width, report_height = size.height;
  const ShellState& s = rt.shell;
  if (s.started.load() && !s.frame_change_busy.load() && !s.live_resize.load()) {
    // A size the image has been told (by the frame change this resize comes
    // with, or at start-up) is not told again; the report is recomputed
    // either way.
    if (size.width != rt.window.last_view_width || size.height != rt.window.last_view_height) {
      rt.vm.queue.post(EV_CLIENT_SIZE, size.width, size.height, 0);
    }
    const ViewSize deco = p.decorations();
    if (s.full_screen.load()) {
      report_width = size.width - deco.width;
      report_height = size.height - deco.height;
    } else {
      report_width = s.requested_width.load() - deco.width;
      report_height = s.requested_height.load() - deco.height;
    }
  }
  // Also applied after the report of the frame change before it, which the
  // VM thread sets when it applies that change.
  change.set_report = true;
  change.report_width = report_width;
  change.report_height = report_height;
  queue_screen_change(rt, change);
  set_client_size_report(rt, report_width, report_height);
}

void entered_full_screen(Runtime& rt) {
  refresh_full_screen(rt);
  // The flag was refreshed just above, so the display's size is used only if the platform confirms
  // full screen.
  const ViewSize size = rt.shell.full_screen.load() ? rt.platform->main_screen_size() : rt.platform->view_size();
  set_client_size_report(rt, size.width, size.height);
  // The last value tells the image why the size changed: 2 for entering full screen, 3 for leaving
  // it, 0 for the other size events posted here.
  post_after_changes(rt, EV_CLIENT_SIZE, size.width, size.height, 2);
}

void exited_full_screen(Runtime& rt) {
  Platform& p = *rt.platform;
  refresh_full_screen(rt);
  if (p.view_size().width < 20) {
    // A window that came back collapsed is put at an inset of 15 % of the
    // largest display's height.
    const int32_t lw = rt.shell.largest_display_width.load();
    const int32_t lh = rt.shell.largest_display_height.load();
    const int32_t m = lh * 15 / 100;
    // On a 1920 x 1080 display the inset is 162, which gives a frame of 1596 x 756 at (162, 162).
    // The view size is read again afterwards, so the event carries the repaired size.
    p.set_window_frame({m, m, lw - 2 * m, lh - 2 * m});
  }
  const ViewSize size = p.view_size();
  set_client_size_report(rt, size.width, size.height);
  post_after_changes(rt, EV_CLIENT_SIZE, size.width, size.height, 3);
}

}  // namespace

ViewSize current_view_size(Runtime& rt) {
  Platform& p = *rt.platform;
  return p.window_full_screen() ? p.main_screen_size() : p.view_size();
}

void note_start_size(Runtime& rt, const ViewSize& size) {
  rt.window.last_view_width = size.width;
  rt.window.last_view_height = size.height;
}

void queue_screen_change(Runtime& rt, const ScreenChange& change) {
  WindowState& w = rt.window;
  std::lock_guard<std::mutex> guard(w.changes_lock);
  // Only the newest plain size matters; keep the queue short when the image
  // is busy and the window changes many times.
  auto plain = [](const ScreenChange& c) { return c.set_size && !c.grow && !c.report && !c.post; };
  // Only the last entry may be replaced, and only a plain one by a plain one. Entries that
  // enlarge, report or post have effects of their own, and their place in the order must hold.
  if (!w.changes.empty() && plain(change) && plain(w.changes.back())) {
    w.changes.back() = change;
  } else if (w.changes.size() < 256) {
    w.changes.push_back(change);
  } else {
    // The image has not run for a long while: drop the oldest.
    w.changes.pop_front();
    w.changes.push_back(change);
  }
  // Set under the lock after the entry is in place, so a raised flag means there is a change to
  // apply.
  w.changes_pending.store(true);
}

void apply_screen_changes(Runtime& rt) {
  WindowState& w = rt.window;
  if (!w.changes_pending.load()) return;
  // Held throughout, so that an event the main thread posts meanwhile comes
  // after the ones these changes post.
  std::lock_guard<std::mutex> guard(w.changes_lock);
  for (const ScreenChange& c : w.changes) {
    if (!c.set_size) {
      if (c.post) rt.vm.queue.post(c.code, c.p1, c.p2, c.p3);
      continue;
    }
    Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
    int32_t width = c.width, height = c.height;
    if (c.exchange && (screen.orientation & 1)) std::swap(width, height);
    screen.logical_width = clamp_u16(width);
    screen.logical_height = clamp_u16(height);
    if (c.grow && screen.physical_width != 0 &&
        (screen.logical_width > screen.physical_width || screen.logical_height > screen.physical_height)) {
      reset_screen(rt, screen.logical_width, screen.logical_height);
    }
    if (c.report) {
      set_client_size_report(rt, screen.logical_width, screen.logical_height);
      rt.vm.queue.post(EV_CLIENT_SIZE, screen.logical_width, screen.logical_height, 0);
    }
    if (c.set_report) set_client_size_report(rt, c.report_width, c.report_height);
  }
  w.changes.clear();
  w.changes_pending.store(false);
}

void handle_window_notice(Runtime& rt, WindowNotice notice) {
  // The handlers below use the platform without checking it, so this test has to come first.
  if (!rt.platform) return;
  ShellState& s = rt.shell;
  switch (notice) {
    case WindowNotice::FrameChanged: frame_changed(rt); break;
    case WindowNotice::Resized: resized(rt); break;
    case WindowNotice::LiveResizeStarted: s.live_resize.store(true); break;
    case WindowNotice::LiveResizeEnded: s.live_resize.store(false); break;
    case WindowNotice::Moved:
      refresh_full_screen(rt);
      // The view always fills the window's content area.
      if (s.started.load()) rt.vm.queue.post(EV_WINDOW_MOVED, 0, 0, 0);
      break;
    case WindowNotice::Minimized:
      refresh_full_screen(rt);
      s.minimized.store(true);
      rt.vm.queue.post(EV_MINIMIZE, 1, 0, 0);
      break;
    case WindowNotice::Restored:
      refresh_full_screen(rt);
      s.minimized.store(false);
      rt.vm.queue.post(EV_MINIMIZE, 0, 0, 0);
      break;
    case WindowNotice::EnteredFullScreen: entered_full_screen(rt); break;
    case WindowNotice::ExitedFullScreen: exited_full_screen(rt); break;
    case WindowNotice::CloseButton:
      // The window never closes by itself: the image decides.
      s.close_requested.store(true);
      // No event is posted for the close button, so the wake is what lets a VM thread waiting on
      // the queue notice the flag.
      rt.vm.queue.wake();
      break;
    case WindowNotice::Activated:
    case WindowNotice::Deactivated: break;
  }
}

}  // namespace orva
