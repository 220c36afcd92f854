/*
 * Passes changed screen areas to the main thread's paint pass and holds the VM thread until they
 * are shown. An area moves from pending_rect to present_rect, and the paints counter tells the
 * waiting thread that a pass is over.
 */
#include "shell/presentation.h"

#include "graphics/graphics_state.h"
#include "platform/window/platform.h"
#include "runtime/runtime.h"

namespace orva {

void flush_screen(Runtime& rt) {
  Presentation& p = rt.presentation;
  {
    std::lock_guard<std::mutex> guard(p.presentation_lock);
    const ScreenRect taken = dirty_rect_take(rt.graphics);
    if (taken.empty()) return;
    p.pending_rect = taken;
  }
  // Called after the guard is released, because request_repaint locks the same non-recursive
  // mutex.
  request_repaint(rt);
}

void request_repaint(Runtime& rt) {
  Presentation& p = rt.presentation;
  // The previous hand-over has been consumed once its rectangle is empty.
  while (!p.present_empty.load()) {
    // The count is read before the flag is tested again: a pass ending in between changes the
    // count, so the wait returns at once instead of missing the wake-up.
    const uint32_t seen = p.paints.load();
    if (p.present_empty.load()) break;
    p.paints.wait(seen);
  }
  if (!p.present_done.load() || rt.vm.presentation_hold.load() || !rt.platform) return;
  ScreenRect rect;
  uint32_t armed;
  {
    std::lock_guard<std::mutex> guard(p.presentation_lock);
    if (p.pending_rect.empty()) return;
    p.present_done.store(false);
    armed = p.paints.load();
    std::lock_guard<std::mutex> screen(p.screen_lock);
    rect = p.present_rect = p.pending_rect;
    p.present_empty.store(false);
    p.pending_rect = ScreenRect{};
  }
  rt.platform->invalidate({rect.min_x, rect.min_y, rect.max_x, rect.max_y});
  while (p.paints.load() == armed) p.paints.wait(armed);
}

void paint_pass(Runtime& rt, const std::function<void(const ScreenRect&)>& copy) {
  Presentation& p = rt.presentation;
  {
    std::lock_guard<std::mutex> screen(p.screen_lock);
    if (!p.present_rect.empty() && copy) copy(p.present_rect);
    p.present_rect = ScreenRect{};
    p.present_empty.store(true);
    p.present_done.store(true);
  }
  p.paints.fetch_add(1);
  p.paints.notify_all();
}

}  // namespace orva
