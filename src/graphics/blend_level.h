// The global blend level: every colour byte a drawing operation writes is
// mixed with the byte already there as (dst * u + src * v + 127) / 255, where
// u is the level and v = 255 - u. Level 0 stores the drawn byte unchanged.
#pragma once

#include <cstdint>

namespace orva {

struct BlendLevel {
  uint8_t u = 0;    // weight of the byte already in the bitmap
  uint8_t v = 255;  // weight of the byte being drawn

  bool active() const { return u != 0; }
  // Sets the level and returns the previous one.
  uint8_t set(uint8_t level) {
    const uint8_t previous = u;
    u = level;
    v = static_cast<uint8_t>(255 - level);
    return previous;
  }
};

// One blended byte. The sum fits 16 bits (at most 255 * 255 + 127).
inline uint8_t blend_byte(uint8_t dst, uint8_t src, BlendLevel level) {
  const uint32_t sum = uint32_t{dst} * level.u + uint32_t{src} * level.v + 127;
  return static_cast<uint8_t>(sum / 255);
}

}  // namespace orva
