#include "platform/sdl_platform_convert.h"

#include <cstring>

namespace orva {

namespace {

// Written so that the compiler turns it into vector shuffles.
void swap_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, src + 4 * i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(dst + 4 * i, &v, 4);
  }
}

}  // namespace

void swap_pixels_to_argb(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch, int width,
                         int height) {
  for (int y = 0; y < height; ++y) swap_row(dst + size_t(y) * dst_pitch, src + size_t(y) * src_pitch, width);
}

}  // namespace orva
