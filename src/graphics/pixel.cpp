// Single pixels.
#include "graphics/drawing.h"
#include "graphics/pixel_write.h"
#include "runtime/runtime.h"

namespace orva {

void set_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y, uint32_t colour) {
  const std::optional<DrawTarget> t = resolve_target(rt, handle);
  if (!t) return;
  if (t->in_clip(x, y)) blend_colour(t->pixel(x, y), colour, rt.graphics.blend);
  if (t->is_screen()) dirty_rect_add(rt, x, y, x + 1, y + 1);
}

std::optional<uint32_t> get_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y) {
  const std::optional<DrawTarget> t = resolve_target(rt, handle);
  if (!t) return std::nullopt;
  if (x < 0 || x >= t->logical_width || y < 0 || y >= t->logical_height) return std::nullopt;
  return pixel_colour(t->pixel(x, y));
}

}  // namespace orva
