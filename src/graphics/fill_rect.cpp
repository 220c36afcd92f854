// Filled and framed rectangles. The fill is clipped once and runs with
// pointer steps; the frame is four patterned lines, so its corners are
// visited twice.
#include <algorithm>

#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/span_fill.h"

namespace orva {

void fill_rect(GraphicsState& g, const DrawTarget& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
               uint32_t frame) {
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (fill != COLOUR_NONE) {
    const int32_t m = frame != COLOUR_NONE ? 1 : 0;
    fill_clipped_area(t, std::max(left + m, t.clip_left), std::max(top + m, t.clip_top),
                      std::min(right - m, t.clip_right), std::min(bottom - m, t.clip_bottom), fill, g.blend);
  }
  if (frame != COLOUR_NONE) {
    draw_line(g, t, left, top, right - 1, top, frame);
    draw_line(g, t, right - 1, top, right - 1, bottom - 1, frame);
    draw_line(g, t, right - 1, bottom - 1, left, bottom - 1, frame);
    draw_line(g, t, left, bottom - 1, left, top, frame);
  }
  if (t.is_screen()) dirty_rect_add(g, left, top, right, bottom);
}

}  // namespace orva
