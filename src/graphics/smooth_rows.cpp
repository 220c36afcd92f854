#include "graphics/smooth_rows.h"

#include "graphics/pixel_write.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orva {

namespace {

// A pixel's word as it enters the sums: its colour bytes with a 1 in place
// of the spare byte when it is opaque, nothing when it is masked.
inline uint32_t opaque_word(const uint8_t* pixel, const uint8_t* mask_byte) {
  const uint32_t take = mask_byte == nullptr || *mask_byte == 0 ? 0xFFFFFFFFu : 0;
  return ((load_pixel_word(pixel) & PIXEL_COLOUR_MASK) | 1u) & take;
}

void sum_columns_plain(uint16_t* sums, const uint8_t* pixels, ptrdiff_t row_step, const uint8_t* mask,
                       ptrdiff_t mask_row_step, int32_t rows, int32_t first, int32_t n) {
  for (int32_t c = first; c < n; ++c) {
    uint16_t lane[4] = {0, 0, 0, 0};
    for (int32_t r = 0; r < rows; ++r) {
      const uint32_t w = opaque_word(pixels + r * row_step + 4 * ptrdiff_t(c),
                                     mask ? mask + r * mask_row_step + c : nullptr);
      for (int b = 0; b < 4; ++b) lane[b] = static_cast<uint16_t>(lane[b] + ((w >> (8 * b)) & 0xFF));
    }
    for (int b = 0; b < 4; ++b) sums[4 * ptrdiff_t(c) + b] = lane[b];
  }
}

#if defined(__x86_64__)
// Eight columns per step, their sums held in two vectors of 16-bit lanes
// down all the rows of the block: per row one load of the pixels, one
// widened load of the mask bytes, a compare, two masks and two widenings
// of the bytes to 16 bits.
template <bool Keyed>
__attribute__((target("avx2"))) void sum_columns_avx2(uint16_t* sums, const uint8_t* pixels, ptrdiff_t row_step,
                                                      const uint8_t* mask, ptrdiff_t mask_row_step, int32_t rows,
                                                      int32_t n) {
  const __m256i colour_and_one = _mm256_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  const __m256i one = _mm256_set1_epi32(1);
  int32_t c = 0;
  for (; c + 8 <= n; c += 8) {
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    const uint8_t* p = pixels + 4 * ptrdiff_t(c);
    const uint8_t* m = Keyed ? mask + c : nullptr;
    for (int32_t r = 0; r < rows; ++r, p += row_step) {
      __m256i w = _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                                   colour_and_one),
                                  one);
      if constexpr (Keyed) {
        const __m256i mb = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
        w = _mm256_and_si256(w, _mm256_cmpeq_epi32(mb, _mm256_setzero_si256()));
        m += mask_row_step;
      }
      lo = _mm256_add_epi16(lo, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(w)));
      hi = _mm256_add_epi16(hi, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(w, 1)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * ptrdiff_t(c)), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * ptrdiff_t(c) + 16), hi);
  }
  sum_columns_plain(sums, pixels, row_step, mask, mask_row_step, rows, c, n);
}

const bool HAS_AVX2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

void sum_block_columns(uint16_t* sums, const uint8_t* pixels, ptrdiff_t row_step, const uint8_t* mask,
                       ptrdiff_t mask_row_step, int32_t rows, int32_t n) {
#if defined(__x86_64__)
  if (HAS_AVX2) {
    if (mask) {
      sum_columns_avx2<true>(sums, pixels, row_step, mask, mask_row_step, rows, n);
    } else {
      sum_columns_avx2<false>(sums, pixels, row_step, mask, mask_row_step, rows, n);
    }
    return;
  }
#endif
  sum_columns_plain(sums, pixels, row_step, mask, mask_row_step, rows, 0, n);
}

}  // namespace orva
