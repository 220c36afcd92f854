/*
 * Fills spans and rectangles with one colour: a span is clipped and passed on as a rectangle one
 * row high, and a rectangle goes row by row to a direct or a blending loop.
 */
#include "graphics/span_fill.h"

#include <algorithm>

#include "graphics/blit_rows.h"
#include "graphics/pixel_write.h"

namespace orva {

namespace {

// One row of `n` pixels starting at `p`, `xstep` bytes apart.
void fill_row_direct(uint8_t* p, int32_t n, ptrdiff_t xstep, uint32_t colour) {
  if (xstep == static_cast<ptrdiff_t>(BYTES_PER_PIXEL) || xstep == -static_cast<ptrdiff_t>(BYTES_PER_PIXEL)) {
    // Contiguous in memory: fill from the lower address upwards.
    uint8_t* lo = xstep > 0 ? p : p - ptrdiff_t(n - 1) * BYTES_PER_PIXEL;
    const uint32_t word = colour_to_pixel_word(colour);
    for (int32_t k = 0; k < n; ++k) {
      uint8_t* q = lo + ptrdiff_t(k) * BYTES_PER_PIXEL;
      // The OR keeps the pixel's spare byte only while `word` has no bits set under
      // PIXEL_SPARE_MASK.
      store_pixel_word(q, (load_pixel_word(q) & PIXEL_SPARE_MASK) | word);
    }
    return;
  }
  const uint8_t r = colour_red(colour), g = colour_green(colour), b = colour_blue(colour);
  for (int32_t k = 0; k < n; ++k, p += xstep) put_rgb(p, r, g, b);
}

void fill_row_blended(uint8_t* p, int32_t n, ptrdiff_t xstep, uint32_t colour, BlendLevel level) {
  if (xstep == static_cast<ptrdiff_t>(BYTES_PER_PIXEL) || xstep == -static_cast<ptrdiff_t>(BYTES_PER_PIXEL)) {
    // With a negative step `p` is the highest address: for n = 5 and 4-byte pixels the run starts
    // at p - 16.
    uint8_t* lo = xstep > 0 ? p : p - ptrdiff_t(n - 1) * BYTES_PER_PIXEL;
    blend_fill_row(lo, n, colour, level);
    return;
  }
  const uint8_t r = colour_red(colour), g = colour_green(colour), b = colour_blue(colour);
  for (int32_t k = 0; k < n; ++k, p += xstep) blend_rgb(p, r, g, b, level);
}

}  // namespace

void fill_clipped_area(const DrawTarget& t, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                       BlendLevel level) {
  // Spans wholly outside the clip columns end here too: columns 120 to 130 against a clip right of
  // 100 arrive as left 120, right 100.
  if (right <= left || bottom <= top) return;
  const int32_t n = right - left;
  if (level.active()) {
    for (int32_t y = top; y < bottom; ++y) fill_row_blended(t.pixel(left, y), n, t.xstep, colour, level);
  } else {
    for (int32_t y = top; y < bottom; ++y) fill_row_direct(t.pixel(left, y), n, t.xstep, colour);
  }
}

void fill_span(const DrawTarget& t, int32_t x_first, int32_t x_last, int32_t y, uint32_t colour, BlendLevel level) {
  if (y < t.clip_top || y >= t.clip_bottom) return;
  const int32_t left = std::max(x_first, t.clip_left);
  // x_last is inclusive but clip_right is not: columns 5 to 9 with a clip right of 8 fill 5, 6 and
  // 7.
  const int32_t right = std::min(x_last + 1, t.clip_right);
  fill_clipped_area(t, left, y, right, y + 1, colour, level);
}

}  // namespace orva
