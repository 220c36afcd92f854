// Drawing by bitmap handle: what the services (and the system-font text)
// call. Each call resolves its handles into views in the order the operation
// reads them, reports a bitmap whose orientation is invalid, and then runs
// the drawing operation on the views (drawing.h, blit.h, smooth_blit.h,
// colour_effects.h, bitmap_text.h). A handle that names no bitmap in use
// draws nothing and shows nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "graphics/bitmap.h"
#include "graphics/text_state.h"

namespace orva {

struct Runtime;

// Resolves `handle`. Empty when the handle names no bitmap in use, or when its
// orientation is above 7: that case shows the two invalid-orientation messages
// (the "D ..." line for a target, "S ..." for a source, then "ERR SO: ...").
std::optional<DrawTarget> resolve_target(Runtime& rt, uint32_t handle);
std::optional<DrawSource> resolve_source(Runtime& rt, uint32_t handle);
// The same into a view the caller holds, false instead of empty.
bool resolve_target(Runtime& rt, uint32_t handle, DrawTarget& view);
bool resolve_source(Runtime& rt, uint32_t handle, DrawSource& view);

void set_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y, uint32_t colour);
std::optional<uint32_t> get_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y);
void draw_line(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// Every segment is a line of its own: a bitmap that cannot be drawn is
// reported once per segment.
void draw_polyline(Runtime& rt, uint32_t handle, uint32_t count, const uint8_t* points, uint64_t points_size,
                   uint32_t colour);
void fill_rect(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
               uint32_t frame);
void draw_ellipse(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
                  uint32_t outline);

void blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, uint32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h,
          bool keyed, bool invert);
void stretch_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src, int32_t sx,
                  int32_t sy, int32_t sw, int32_t sh, bool keyed);
// A copy in two passes resolves the source for the first and the destination
// for the second, each once the temporary bitmap exists.
void smooth_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh, bool keyed);
// The key mask is physical: any orientation is accepted.
void bitmap_build_mask(Runtime& rt, uint32_t handle, uint32_t key1, uint32_t key2);

// These resolve their bitmap as a source: they read its key mask.
void adjust_colours(Runtime& rt, uint32_t handle, int32_t x, int32_t y, int32_t width, int32_t height, int32_t hue,
                    int32_t saturation, int32_t brightness, int32_t contrast);
void grey_rect(Runtime& rt, uint32_t handle, int32_t x, int32_t y, int32_t width, int32_t height, int32_t brightness,
               int32_t contrast);
void gradient_rect(Runtime& rt, uint32_t handle, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t hue);

// The text is rewritten for key names in place first, whether or not the
// handle can be drawn into.
void draw_text(Runtime& rt, TextState& state, uint32_t handle, int32_t x, int32_t y, std::span<uint8_t> text);

}  // namespace orva
