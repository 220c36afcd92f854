// The byte-sized hue, saturation, value model. Hue runs 0..255 for a full
// turn in six sectors of 42 steps (252..255 count as sector 0). Both
// conversions use integer arithmetic with truncating division.
#pragma once

#include <cstdint>

namespace orva {

struct Hsv {
  uint8_t hue = 0, saturation = 0, value = 0;
  friend bool operator==(const Hsv&, const Hsv&) = default;
};
struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Hsv rgb_to_hsv(Rgb c);
Rgb hsv_to_rgb(Hsv c);

// A level 0..255 after contrast (around 128) and then brightness, each in
// 255ths, clamped to 0..255.
int32_t apply_brightness_contrast(int32_t level, int32_t brightness, int32_t contrast);

}  // namespace orva
