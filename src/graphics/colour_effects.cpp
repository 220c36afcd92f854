/*
 * Recolours or paints a rectangle of one bitmap. The two recolouring effects pass a per-pixel
 * function to a shared walker, which clips the rectangle once, skips masked pixels and lets the
 * function write directly; the gradient runs its own clipped loops and writes through the blend
 * level. When the bitmap is the screen, the rectangle is then added to the dirty record, by the
 * walker with clipped edges and by the gradient with its full ones.
 */
#include "graphics/colour_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/colour_model.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"

namespace orva {

namespace {

// Clips one axis of the rectangle: first what lies before the clip, then
// what reaches past it. False when nothing is left.
bool clip_extent(int32_t pos, int32_t len, int32_t lo, int32_t hi, int32_t& first, int32_t& count) {
  // Position -5, length 20 and clip 0 to 10 give start 0, then 20 - 5 = 15 left, cut to 10 by the
  // far edge. The 64-bit sums keep extreme positions and lengths from overflowing.
  const int64_t start = std::max<int64_t>(pos, lo);
  int64_t n = int64_t{len} - std::max<int64_t>(0, int64_t{lo} - pos);
  if (start + n > hi) n = hi - start;
  if (n <= 0) return false;
  first = static_cast<int32_t>(start);
  count = static_cast<int32_t>(n);
  return true;
}

// Calls recolour(pixel) for every pixel of the clipped rectangle that the
// key mask does not mark. A change to the screen is reported with the clipped
// rectangle, so that the presentation shows it.
template <typename Recolour>
void for_each_unmasked(GraphicsState& g, const DrawSource& s, int32_t x, int32_t y, int32_t width, int32_t height,
                       Recolour recolour) {
  int32_t x0, w, y0, h;
  if (!clip_extent(x, width, s.clip_left, s.clip_right, x0, w)) return;
  if (!clip_extent(y, height, s.clip_top, s.clip_bottom, y0, h)) return;
  for (int32_t r = y0; r < y0 + h; ++r) {
    uint8_t* p = s.pixel(x0, r);
    for (int32_t k = 0; k < w; ++k) {
      if (!s.has_mask() || s.mask(x0 + k, r) == 0) recolour(p);
      // No step follows the last pixel of a row, so the pointer never leaves the run.
      if (k + 1 < w) p += s.xstep;
    }
  }
  if (s.is_screen()) dirty_rect_add(g, x0, y0, x0 + w, y0 + h);
}

}  // namespace

void adjust_colours(GraphicsState& g, const DrawSource& bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t hue, int32_t saturation, int32_t brightness, int32_t contrast) {
  for_each_unmasked(g, bitmap, x, y, width, height, [&](uint8_t* p) {
    const Hsv hsv = rgb_to_hsv({p[PIXEL_RED], p[PIXEL_GREEN], p[PIXEL_BLUE]});
    const int32_t h = hue >= 0 ? hue % 256 : hsv.hue;
    int32_t s = saturation >= 0 ? saturation : hsv.saturation;
    s = std::max(s, 0) % 256;
    const int32_t v = apply_brightness_contrast(hsv.value, brightness, contrast);
    // A resulting saturation of 0 leaves the pixel as it was, brightness and contrast included.
    // That covers grey pixels when the saturation is kept, and a requested 256, which the
    // remainder turns into 0.
    if (s == 0) return;
    const Rgb rgb = hsv_to_rgb({static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v)});
    put_rgb(p, rgb.red, rgb.green, rgb.blue);
  });
}

void grey_rect(GraphicsState& g, const DrawSource& bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
               int32_t brightness, int32_t contrast) {
  for_each_unmasked(g, bitmap, x, y, width, height, [&](uint8_t* p) {
    // The weights sum to 1000, so white stays 255; (200, 100, 50) gives 124200 / 1000 = 124.
    const int32_t level = (299 * p[PIXEL_RED] + 587 * p[PIXEL_GREEN] + 114 * p[PIXEL_BLUE]) / 1000;
    const auto g = static_cast<uint8_t>(apply_brightness_contrast(level, brightness, contrast));
    put_rgb(p, g, g, g);
  });
}

void gradient_rect(GraphicsState& graphics, const DrawTarget& t, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint8_t hue) {
  if (width == 0 || height == 0) return;
  const BlendLevel level = graphics.blend;
  // Widened before abs, since the magnitude of the lowest int32_t does not fit in 32 bits.
  const int64_t W = std::abs(int64_t{width}), H = std::abs(int64_t{height});
  const double k = level.active() ? 1.411764705882353 : 1.40625;
  // Hue runs backwards through the sectors. With blending off, hue 170 gives 85 x 1.40625 / 60 =
  // 1.99: sector 1, fraction 0.99, so the corner of full value and saturation is (1, 0, 255).
  const double hp = (255 - hue) * k / 60;
  const double sector_floor = std::floor(hp);
  const int sector = static_cast<int>(sector_floor);
  const double frac = hp - sector_floor;
  // A one-pixel side has no run to spread over: it shows the end of full
  // value and full saturation.
  auto position = [](int64_t i, int64_t n, bool reversed) {
    if (n == 1) return 1.0;
    return reversed ? double(n - 1 - i) / double(n - 1) : double(i) / double(n - 1);
  };
  // Only the rows and columns inside the clip are visited.
  const int64_t i_first = std::max<int64_t>(0, int64_t{t.clip_top} - y);
  const int64_t i_end = std::min<int64_t>(H, int64_t{t.clip_bottom} - y);
  const int64_t j_first = std::max<int64_t>(0, int64_t{t.clip_left} - x);
  const int64_t j_end = std::min<int64_t>(W, int64_t{t.clip_right} - x);
  for (int64_t i = i_first; i < i_end; ++i) {
    const double a = position(i, H, height < 0);
    const auto V = static_cast<uint8_t>(a * 255);
    for (int64_t j = j_first; j < j_end; ++j) {
      const double u = position(j, W, width < 0);
      uint8_t r = V, g = V, b = V;
      if (u != 0) {
        const auto p = static_cast<uint8_t>((1 - u) * a * 255);
        const auto q = static_cast<uint8_t>((1 - u * frac) * a * 255);
        const auto tt = static_cast<uint8_t>((1 - u * (1 - frac)) * a * 255);
        switch (sector) {
          case 0: r = V, g = p, b = tt; break;
          case 1: r = q, g = p, b = V; break;
          case 2: r = p, g = tt, b = V; break;
          case 3: r = p, g = V, b = q; break;
          case 4: r = tt, g = V, b = p; break;
          default: r = V, g = q, b = p; break;
        }
      }
      blend_rgb(t.pixel(static_cast<int32_t>(x + j), static_cast<int32_t>(y + i)), r, g, b, level);
    }
  }
  if (t.is_screen()) dirty_rect_add(graphics, x, y, static_cast<int32_t>(x + W), static_cast<int32_t>(y + H));
}

}  // namespace orva
