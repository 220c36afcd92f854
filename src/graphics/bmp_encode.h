// Writing a bitmap as a 24-bit BMP file: a 54-byte header, then the physical
// rows bottom row first, blue, green, red per pixel, each row padded with
// zeros to a multiple of 4 bytes. Orientation and clip are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"

namespace orva {

inline constexpr uint32_t BMP_HEADER_BYTES = 54;
inline constexpr int32_t BMP_PIXELS_PER_METRE = 2947;

// Bytes per written row: 3 x width rounded up to a multiple of 4.
constexpr uint32_t bmp_row_bytes(uint32_t width) { return (3 * width + 3) & ~3u; }

// The whole file. Empty when the file would not fit in memory.
std::vector<uint8_t> bmp_encode(const Bitmap& bitmap);

}  // namespace orva
