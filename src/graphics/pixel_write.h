// Writing one pixel's colour bytes, blended or direct, and the 32-bit view of
// a pixel used by the row loops. In a pixel read as a little-endian 32-bit
// word the spare byte is the low byte and red, green, blue follow.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/bitmap.h"

namespace orva {

inline constexpr uint32_t PIXEL_SPARE_MASK = 0x000000FF;
inline constexpr uint32_t PIXEL_COLOUR_MASK = 0xFFFFFF00;

inline uint32_t load_pixel_word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store_pixel_word(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The colour bytes of a colour value placed where a pixel word keeps them.
inline uint32_t colour_to_pixel_word(uint32_t colour) { return (colour & 0x00FFFFFF) << 8; }

// Writes red, green, blue straight into bytes 1, 2, 3.
inline void put_rgb(uint8_t* p, uint8_t red, uint8_t green, uint8_t blue) {
  p[PIXEL_RED] = red;
  p[PIXEL_GREEN] = green;
  p[PIXEL_BLUE] = blue;
}

// Writes red, green, blue through the blend level.
inline void blend_rgb(uint8_t* p, uint8_t red, uint8_t green, uint8_t blue, BlendLevel level) {
  p[PIXEL_RED] = blend_byte(p[PIXEL_RED], red, level);
  p[PIXEL_GREEN] = blend_byte(p[PIXEL_GREEN], green, level);
  p[PIXEL_BLUE] = blend_byte(p[PIXEL_BLUE], blue, level);
}

inline void blend_colour(uint8_t* p, uint32_t colour, BlendLevel level) {
  blend_rgb(p, colour_red(colour), colour_green(colour), colour_blue(colour), level);
}

}  // namespace orva
