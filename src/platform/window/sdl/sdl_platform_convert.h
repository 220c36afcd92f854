// The one conversion of the paint pass: bitmap rows (spare, red, green,
// blue in memory) into a texture of ARGB8888 / XRGB8888, a 32-bit byte swap
// per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orva {

void swap_pixels_to_argb(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch, int width, int height);

}  // namespace orva
