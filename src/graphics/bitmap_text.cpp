#include "graphics/bitmap_text.h"

#include <algorithm>
#include <bit>

#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/text_key_names.h"

namespace orva {
namespace {

// A rectangle of logical pixels, right and bottom exclusive.
struct Area {
  int64_t left, top, right, bottom;
};

struct Ink {
  uint8_t red, green, blue;
};

// Writes one ink pixel: stored directly at blend level 0, blended otherwise.
template <bool Blended>
inline void put_ink(uint8_t* p, Ink ink, BlendLevel blend) {
  if constexpr (Blended) {
    p[PIXEL_RED] = blend_byte(p[PIXEL_RED], ink.red, blend);
    p[PIXEL_GREEN] = blend_byte(p[PIXEL_GREEN], ink.green, blend);
    p[PIXEL_BLUE] = blend_byte(p[PIXEL_BLUE], ink.blue, blend);
  } else {
    p[PIXEL_RED] = ink.red;
    p[PIXEL_GREEN] = ink.green;
    p[PIXEL_BLUE] = ink.blue;
  }
}

// Up to 32 pixels of a glyph row starting at byte `first`, as a little-endian
// word: bit i is pixel 8 * first + i.
inline uint32_t row_chunk(const uint8_t* row, uint32_t first, uint32_t row_bytes) {
  const uint32_t n = std::min<uint32_t>(4, row_bytes - first);
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{row[first + i]} << (8 * i);
  return v;
}

// Bits lo..hi-1 of a 32-bit word (0 <= lo <= hi <= 32).
inline uint32_t bit_range(uint32_t lo, uint32_t hi) {
  const uint32_t below_hi = hi >= 32 ? 0xFFFFFFFFu : (1u << hi) - 1;
  const uint32_t below_lo = lo >= 32 ? 0xFFFFFFFFu : (1u << lo) - 1;
  return below_hi & ~below_lo;
}

// Writes the ink of glyph columns lo..hi-1 of one row; `at_lo` is where
// glyph column lo of the row lies.
template <bool Blended>
inline void draw_row(const uint8_t* row, uint32_t row_bytes, uint32_t lo, uint32_t hi, uint8_t* at_lo, ptrdiff_t xstep,
                     Ink ink, BlendLevel blend) {
  for (uint32_t base = lo & ~31u; base < hi; base += 32) {
    uint32_t bits = row_chunk(row, base / 8, row_bytes);
    bits &= bit_range(lo > base ? lo - base : 0, std::min<uint32_t>(hi - base, 32));
    while (bits) {
      const uint32_t column = base + static_cast<uint32_t>(std::countr_zero(bits));
      put_ink<Blended>(at_lo + static_cast<ptrdiff_t>(column - lo) * xstep, ink, blend);
      bits &= bits - 1;
    }
  }
}

// The whole glyph at (gx, gy), every ink pixel inside the bitmap: no tests.
template <bool Blended>
void draw_glyph_inside(const DrawTarget& t, const Glyph& g, int32_t gx, int32_t gy, Ink ink, BlendLevel blend) {
  const uint32_t row_bytes = g.row_bytes();
  for (uint32_t r = 0; r < g.rows; ++r) {
    draw_row<Blended>(g.bits + r * row_bytes, row_bytes, 0, g.width, t.pixel(gx, gy + static_cast<int32_t>(r)), t.xstep,
                      ink, blend);
  }
}

// The glyph at (gx, gy), only the ink inside `area`: rows above it are
// passed over, drawing stops at the first row at or below its bottom, and
// within a row only columns inside it are written.
template <bool Blended>
void draw_glyph_clipped(const DrawTarget& t, const Glyph& g, int64_t gx, int64_t gy, const Area& area, Ink ink,
                        BlendLevel blend) {
  const int64_t lo = std::max<int64_t>(0, area.left - gx);
  const int64_t hi = std::min<int64_t>(g.width, area.right - gx);
  if (lo >= hi) return;
  const uint32_t row_bytes = g.row_bytes();
  for (uint32_t r = 0; r < g.rows; ++r) {
    const int64_t py = gy + r;
    if (py < area.top) continue;
    if (py >= area.bottom) break;
    uint8_t* at_lo = t.pixel(static_cast<int32_t>(gx + lo), static_cast<int32_t>(py));
    draw_row<Blended>(g.bits + r * row_bytes, row_bytes, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), at_lo,
                      t.xstep, ink, blend);
  }
}

template <bool Blended>
int64_t draw_glyphs_with(const DrawTarget& t, BlendLevel blend, const Font& font, Ink ink, int32_t x, int32_t y,
                         std::string_view text) {
  const int64_t fh = font.height;
  const Area clip{std::max<int64_t>(t.clip_left, 0), std::max<int64_t>(t.clip_top, 0),
                  std::min<int64_t>(t.clip_right, t.width), std::min<int64_t>(t.clip_bottom, t.height)};
  const Area whole{0, 0, t.width, t.height};
  const bool clip_empty = clip.right <= clip.left || clip.bottom <= clip.top;
  int64_t u = x;
  for (char c : text) {
    const Glyph& g = font_glyph(font, static_cast<uint8_t>(c));
    const int64_t advance = g.advance;
    if (!clip_empty && g.bits) {
      const int64_t gy = int64_t{y} + g.top;
      if (u >= clip.left && u + advance <= clip.right && y >= clip.top && y + fh <= clip.bottom) {
        // The box is inside the clip: its ink is written without clip tests,
        // even where it reaches beyond the box, but never outside the bitmap.
        if (u + g.width <= whole.right && gy + g.rows <= whole.bottom) {
          draw_glyph_inside<Blended>(t, g, static_cast<int32_t>(u), static_cast<int32_t>(gy), ink, blend);
        } else {
          draw_glyph_clipped<Blended>(t, g, u, gy, whole, ink, blend);
        }
      } else if (u + advance > clip.left && u < clip.right && y + fh > clip.top && y < clip.bottom) {
        draw_glyph_clipped<Blended>(t, g, u, gy, clip, ink, blend);
      }
    }
    u += advance;
  }
  return u;
}

int32_t clamp_i32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

TextExtent text_extent(TextState& state, std::span<uint8_t> text) {
  const std::string_view s = prepare_text(state, text);
  return text_extent_in(state.fonts.font(state.style.font), s);
}

int64_t draw_glyphs(const DrawTarget& target, BlendLevel blend, const Font& font, uint32_t colour, int32_t x, int32_t y,
                    std::string_view text) {
  const Ink ink{colour_red(colour), colour_green(colour), colour_blue(colour)};
  if (blend.active()) return draw_glyphs_with<true>(target, blend, font, ink, x, y, text);
  return draw_glyphs_with<false>(target, blend, font, ink, x, y, text);
}

void draw_text(GraphicsState& g, const DrawTarget& t, const TextState& state, int32_t x, int32_t y,
               std::string_view s) {
  const Font* font = state.fonts.font(state.style.font);
  if (!font) return;
  if (state.style.background >= 0) {
    // The measured box, limited to the clip, filled without a frame.
    const TextExtent extent = text_extent_in(font, s);
    const int32_t left = std::max(x, t.clip_left);
    const int32_t top = std::max(y, t.clip_top);
    const int32_t right = clamp_i32(std::min<int64_t>(int64_t{x} + extent.width, t.clip_right));
    const int32_t bottom = clamp_i32(std::min<int64_t>(int64_t{y} + extent.height, t.clip_bottom));
    if (extent.width != 0 && extent.height != 0 && left < right && top < bottom)
      fill_rect(g, t, left, top, right, bottom, static_cast<uint32_t>(state.style.background), COLOUR_NONE);
  }
  const int64_t end = draw_glyphs(t, g.blend, *font, state.style.colour, x, y, s);
  if (t.is_screen()) dirty_rect_add(g, x, y, clamp_i32(end), clamp_i32(int64_t{y} + font->height));
}

}  // namespace orva
