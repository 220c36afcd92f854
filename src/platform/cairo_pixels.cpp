/*
 * Copies 32-bit pixels between bitmap rows, stored as spare, red, green, blue, and cairo's RGB24
 * rows, each side with its own stride.
 */
#include "platform/cairo_pixels.h"

#include <cstring>

namespace orva {

void bitmap_rows_to_rgb24(const uint8_t* src, size_t src_stride, uint8_t* dst, size_t dst_stride, int width,
                          int height) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + size_t(y) * src_stride;
    uint8_t* d = dst + size_t(y) * dst_stride;
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      // memcpy lets rows start at any alignment.
      std::memcpy(&p, s + 4 * size_t(x), 4);
      // On a little-endian host the bytes 00 12 34 56 load as 0x56341200 and swap to 0x00123456,
      // cairo's order.
      p = __builtin_bswap32(p);
      std::memcpy(d + 4 * size_t(x), &p, 4);
    }
  }
}

void rgb24_rows_to_bitmap(const uint8_t* src, size_t src_stride, uint8_t* dst, size_t dst_stride, int width,
                          int height) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + size_t(y) * src_stride;
    uint8_t* d = dst + size_t(y) * dst_stride;
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      uint32_t old;
      std::memcpy(&p, s + 4 * size_t(x), 4);
      // The destination is read first because its spare byte must survive.
      std::memcpy(&old, d + 4 * size_t(x), 4);
      // The swapped pixel's lowest byte (memory byte 0) is the spare one.
      p = (__builtin_bswap32(p) & 0xFFFFFF00u) | (old & 0xFFu);
      std::memcpy(d + 4 * size_t(x), &p, 4);
    }
  }
}

}  // namespace orva
