/*
 * Converts pixel rows by reversing the four bytes of each pixel, four pixels at a time where SSE2
 * is available and singly otherwise. Towards cairo the whole pixel is overwritten; towards the
 * bitmap the destination is read first so its spare byte survives. Strides are in bytes and may
 * differ between the two sides.
 */
#include "platform/text/cairo/cairo_pixels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orva {
namespace {

// Going through memcpy allows addresses that are not aligned to 4 bytes.
inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The spare byte is memory byte 0 of a bitmap pixel: the lowest byte of the
// pixel read as a little-endian word.
constexpr uint32_t SPARE_MASK = 0x000000FFu;

#if defined(__SSE2__)
// The 32-bit byte swap of four pixels with SSE2 alone: exchange the 16-bit
// halves, then the bytes within each half.
inline __m128i swap_pixels(__m128i v) {
  // Bytes S R G B become G B S R after the halves are exchanged, then B G R S after the shifts.
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

void swap_row(const uint8_t* src, uint8_t* dst, int width) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * size_t(x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * size_t(x)), swap_pixels(v));
  }
#endif
  // Takes what the vector loop left: of 10 pixels, the last 2. Without SSE2 it does the whole row.
  for (; x < width; ++x) store32(dst + 4 * size_t(x), __builtin_bswap32(load32(src + 4 * size_t(x))));
}

void swap_row_keeping_spare(const uint8_t* src, uint8_t* dst, int width) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i spare = _mm_set1_epi32(static_cast<int>(SPARE_MASK));
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * size_t(x)));
    __m128i* out = reinterpret_cast<__m128i*>(dst + 4 * size_t(x));
    const __m128i old = _mm_loadu_si128(out);
    // The mask drops the swapped pixel's lowest byte, which came from cairo's unused one, and puts
    // the old spare byte in its place.
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(spare, swap_pixels(v)), _mm_and_si128(spare, old)));
  }
#endif
  for (; x < width; ++x) {
    uint8_t* d = dst + 4 * size_t(x);
    // Source bytes 30 20 10 FF over a destination whose spare byte is 7A give 7A 10 20 30.
    store32(d, (__builtin_bswap32(load32(src + 4 * size_t(x))) & ~SPARE_MASK) | (load32(d) & SPARE_MASK));
  }
}

}  // namespace

void bitmap_rows_to_rgb24(const uint8_t* src, size_t src_stride, uint8_t* dst, size_t dst_stride, int width,
                          int height) {
  for (int y = 0; y < height; ++y) swap_row(src + size_t(y) * src_stride, dst + size_t(y) * dst_stride, width);
}

void rgb24_rows_to_bitmap(const uint8_t* src, size_t src_stride, uint8_t* dst, size_t dst_stride, int width,
                          int height) {
  for (int y = 0; y < height; ++y) {
    swap_row_keeping_spare(src + size_t(y) * src_stride, dst + size_t(y) * dst_stride, width);
  }
}

}  // namespace orva
