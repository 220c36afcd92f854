#include "platform/window/sdl/sdl_platform_convert.h"

#include <cstring>

#include "platform/process/cpu_clones.h"

namespace orva {

namespace {

// Four pixels at a time as one byte shuffle, then the rest one by one.
__attribute__((always_inline)) inline void swap_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int count) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Bytes v;
    std::memcpy(&v, src + 4 * i, sizeof v);
    // Each pixel's four bytes reversed (GCC and clang both know this builtin).
    v = __builtin_shufflevector(v, v, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    std::memcpy(dst + 4 * i, &v, sizeof v);
  }
  for (; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, src + 4 * i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(dst + 4 * i, &v, 4);
  }
}

}  // namespace

// The rows run inside one clone, so that a small rectangle pays for one
// dispatch. The AVX2 clone has the byte shuffle as one instruction, which
// plain SSE2 lacks (the default clone builds it from shifts).
ORVA_AVX2_CLONES void swap_pixels_to_argb(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch,
                                          int width, int height) {
  for (int y = 0; y < height; ++y) swap_row(dst + size_t(y) * dst_pitch, src + size_t(y) * src_pitch, width);
}

}  // namespace orva
