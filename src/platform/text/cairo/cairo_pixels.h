// Converting pixel rows between the runtime's bitmap layout (spare, red,
// green, blue in memory) and cairo's RGB24 layout (blue, green, red, unused
// in memory). Each pixel of one is the 32-bit byte swap of the other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orva {

// Copies `width` x `height` pixels from bitmap rows into RGB24 rows.
void bitmap_rows_to_rgb24(const uint8_t* src, size_t src_stride, uint8_t* dst, size_t dst_stride, int width,
                          int height);

// Copies `width` x `height` pixels from RGB24 rows into bitmap rows, keeping
// each destination pixel's spare byte.
void rgb24_rows_to_bitmap(const uint8_t* src, size_t src_stride, uint8_t* dst, size_t dst_stride, int width,
                          int height);

}  // namespace orva
