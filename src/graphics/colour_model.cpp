/*
 * Converts colours between red, green, blue and hue, saturation, value bytes, and adjusts a level,
 * without floating point. Divisions truncate and the two directions scale their sectors
 * differently, so a round trip can shift a byte.
 */
#include "graphics/colour_model.h"

#include <algorithm>

namespace orva {

Hsv rgb_to_hsv(Rgb c) {
  const int32_t r = c.red, g = c.green, b = c.blue;
  const int32_t mx = std::max({r, g, b});
  const int32_t mn = std::min({r, g, b});
  const int32_t d = mx - mn;
  if (mx == 0) return {0, 0, 0};
  const int32_t s = d * 255 / mx;
  // s is 0 exactly when d is 0, as mx is at most 255, so this return also guards the divisions by
  // d.
  if (s == 0) return {0, 0, static_cast<uint8_t>(mx)};
  const int32_t rc = (mx - r) * 255 / d;
  const int32_t gc = (mx - g) * 255 / d;
  const int32_t bc = (mx - b) * 255 / d;
  int32_t h;
  if (mx == r) {
    h = (bc - gc) / 6;
  } else if (mx == g) {
    h = (rc - bc) / 6 + 85;
  } else {
    h = (gc - rc) / 6 + 171;
  }
  // The hue wraps: a small negative hue lies just below a full turn.
  return {static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(s), static_cast<uint8_t>(mx)};
}

Rgb hsv_to_rgb(Hsv c) {
  const int32_t h = c.hue, s = c.saturation, v = c.value;
  if (s == 0) return {c.value, c.value, c.value};
  const int32_t sector = h < 252 ? h / 42 : 0;
  const int32_t f = (h % 42) * 6;
  const int32_t p = ((255 - s) * v) / 255;
  const int32_t q = h % 42 == 0 ? v : (((62730 - f * s) * v) / 2) / 31365;
  const int32_t t = ((f - 246) * s + 62730) * v / 67830;
  auto rgb = [](int32_t r, int32_t g, int32_t b) {
    return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  };
  switch (sector) {
    case 0: return rgb(v, t, p);
    case 1: return rgb(q, v, p);
    case 2: return rgb(p, v, t);
    case 3: return rgb(p, q, v);
    case 4: return rgb(t, p, v);
    default: return rgb(v, p, q);
  }
}

int32_t apply_brightness_contrast(int32_t level, int32_t brightness, int32_t contrast) {
  // Clamping waits until the end: 200 with contrast 51 becomes 214, then brightness 51 adds 42 for
  // 256, returned as 255.
  if (contrast != 0) level = level + (level - 128) * contrast / 255;
  if (brightness != 0) level = level + level * brightness / 255;
  return std::clamp(level, 0, 255);
}

}  // namespace orva
