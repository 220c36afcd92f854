/*
 * Merges changed areas into one bounding box under a mutex, so two distant changes also cover the
 * space between them.
 */
#include "graphics/dirty_rect.h"

#include <algorithm>
#include <atomic>

#include "graphics/graphics_state.h"

namespace orva {

void DirtyRect::add(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (y1 < 0) {
    if (y2 <= 0) return;
    y1 = 0;
  }
  if (x1 < 0) {
    if (x2 <= 0) return;
    x1 = 0;
  }
  std::lock_guard<std::mutex> hold(lock_);
  // The reset extremes yield to the first rectangle: x from 10 to 30 gives min(30000, 10) = 10 and
  // max(-1, 30) = 30.
  rect_.min_x = std::min(rect_.min_x, x1);
  rect_.min_y = std::min(rect_.min_y, y1);
  rect_.max_x = std::max(rect_.max_x, x2);
  rect_.max_y = std::max(rect_.max_y, y2);
}

ScreenRect DirtyRect::take() {
  // One lock covers copy and reset, or an add between them would be lost.
  std::lock_guard<std::mutex> hold(lock_);
  const ScreenRect taken = rect_;
  rect_ = ScreenRect{};
  return taken;
}

ScreenRect DirtyRect::peek() const {
  std::lock_guard<std::mutex> hold(lock_);
  return rect_;
}

void dirty_rect_add(GraphicsState& graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!graphics.launched.load()) return;
  graphics.dirty.add(x1, y1, x2, y2);
}

ScreenRect dirty_rect_take(GraphicsState& graphics) { return graphics.dirty.take(); }

}  // namespace orva
