// Single pixels.
#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"

namespace orva {

void set_pixel(GraphicsState& g, const DrawTarget& t, int32_t x, int32_t y, uint32_t colour) {
  if (t.in_clip(x, y)) blend_colour(t.pixel(x, y), colour, g.blend);
  // The screen's one-pixel box is added even when the clip kept the pixel from being written.
  if (t.is_screen()) dirty_rect_add(g, x, y, x + 1, y + 1);
}

std::optional<uint32_t> get_pixel(const DrawTarget& t, int32_t x, int32_t y) {
  // Reading checks the logical size, not the clip, so clipped pixels can still be read.
  if (x < 0 || x >= t.logical_width || y < 0 || y >= t.logical_height) return std::nullopt;
  return pixel_colour(t.pixel(x, y));
}

}  // namespace orva
