#include "graphics/smooth_rows.h"

#include <cstdlib>
#include <string_view>

#include "graphics/pixel_write.h"
#include "graphics/smooth_rows_avx512.h"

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
      const uint32_t w =
          opaque_word(pixels + r * row_step + 4 * ptrdiff_t(c), mask ? mask + r * mask_row_step + c : nullptr);
      for (int b = 0; b < 4; ++b) lane[b] = static_cast<uint16_t>(lane[b] + ((w >> (8 * b)) & 0xFF));
    }
    for (int b = 0; b < 4; ++b) sums[4 * ptrdiff_t(c) + b] = lane[b];
  }
}

#if defined(__x86_64__)
// The colour bytes of a word for a vector of means below 256, the reserved
// grey moved below it, marked drawn.
__attribute__((target("avx2"), always_inline)) inline __m128i drawn_word(__m128i red, __m128i green, __m128i blue) {
  const __m128i reserved = _mm_set1_epi32(static_cast<int>(colour_to_pixel_word(0x818181)));
  const __m128i below_reserved = _mm_set1_epi32(static_cast<int>(colour_to_pixel_word(0x808080)));
  __m128i word = _mm_or_si128(_mm_slli_epi32(red, 8 * PIXEL_RED), _mm_or_si128(_mm_slli_epi32(green, 8 * PIXEL_GREEN),
                                                                               _mm_slli_epi32(blue, 8 * PIXEL_BLUE)));
  const __m128i is_reserved = _mm_cmpeq_epi32(word, reserved);
  word = _mm_or_si128(_mm_andnot_si128(is_reserved, word), _mm_and_si128(is_reserved, below_reserved));
  return _mm_or_si128(word, _mm_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK)));
}

// One colour byte of four pixel words as doubles: `pick` moves byte `at`
// of each word to the bottom of its lane and clears the rest.
__attribute__((target("avx2"))) inline __m128i byte_pick(int at) {
  return _mm_setr_epi8(static_cast<char>(at), -1, -1, -1, static_cast<char>(4 + at), -1, -1, -1,
                       static_cast<char>(8 + at), -1, -1, -1, static_cast<char>(12 + at), -1, -1, -1);
}
__attribute__((target("avx2"), always_inline)) inline __m256d byte_values(__m128i words, __m128i pick) {
  return _mm256_cvtepi32_pd(_mm_shuffle_epi8(words, pick));
}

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
      __m256i w = _mm256_or_si256(
          _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), colour_and_one), one);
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

// The eight-lane kernels where the processor has them, unless the
// environment variable ORVA_ROW_KERNELS is "avx2": that holds the copies to
// the four-lane kernels, so that a processor with AVX-512 checks both.
const bool USE_AVX512 = [] {
  const char* choice = std::getenv("ORVA_ROW_KERNELS");
  return !(choice != nullptr && std::string_view(choice) == "avx2") && avx512::supported();
}();

// The taps' pixel words of one source row, gathered into a row of their
// own so that the vector loop reads them in order: slot t of column j at
// t * count + j, 0 for taps outside the source, and the spare byte set
// (0xFF) where the tap lies inside and its key-mask byte is set.
void gather_taps(int32_t* words, const SlotColumns& columns, const AreaRowTap& row) {
  const size_t size = size_t(columns.slots) * size_t(columns.count);
  const uint32_t* inside = reinterpret_cast<const uint32_t*>(columns.inside.data());
  if (row.mask) {
    for (size_t k = 0; k < size; ++k) {
      const uint32_t spare = row.mask[columns.mask[k]] != 0 ? PIXEL_SPARE_MASK : 0;
      const uint32_t w = (load_pixel_word(row.pixels + columns.pixel[k]) & PIXEL_COLOUR_MASK) | spare;
      words[k] = static_cast<int32_t>(w & inside[k]);
    }
  } else {
    for (size_t k = 0; k < size; ++k) {
      words[k] = static_cast<int32_t>(load_pixel_word(row.pixels + columns.pixel[k]) & PIXEL_COLOUR_MASK & inside[k]);
    }
  }
}

// The drawn word of four pixels mixed from four taps each: every colour
// byte is w11 * p11 + w10 * p10 + w00 * p00 + w01 * p01 added in that order.
__attribute__((target("avx2"), always_inline)) inline __m128i quad_word(__m256d w11, __m128i p11, __m256d w10,
                                                                        __m128i p10, __m256d w00, __m128i p00,
                                                                        __m256d w01, __m128i p01) {
  const auto mean = [&](int at) __attribute__((target("avx2"))) {
    const __m128i pick = byte_pick(at);
    __m256d sum = _mm256_add_pd(_mm256_mul_pd(w11, byte_values(p11, pick)), _mm256_mul_pd(w10, byte_values(p10, pick)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w00, byte_values(p00, pick)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w01, byte_values(p01, pick)));
    return _mm256_cvttpd_epi32(sum);
  };
  return drawn_word(mean(PIXEL_RED), mean(PIXEL_GREEN), mean(PIXEL_BLUE));
}

// Four destination columns of an enlarging copy per step, each in a lane of
// its own, as the pixel-by-pixel mix makes them: the weights of the four
// taps are products of a row and a column weight, and each colour byte is
// w11 * p11 + w10 * p10 + w00 * p00 + w01 * p01 added in that order. A pair
// or a single tap has weights 1 and 0 on the axes it does not mix: the
// products of 0 add exact zeros, and products by 1 are the weights
// themselves, so the sums are those of the pair or the single pixel.
__attribute__((target("avx2"))) void mix_row_avx2(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows,
                                                  const int32_t* const* words) {
  const size_t count = size_t(columns.count);
  const double* cover = columns.cover.data();
  const __m256d wy0 = _mm256_set1_pd(rows[0].cover), wy1 = _mm256_set1_pd(rows[1].cover);
  const int32_t* top = words[0];
  const int32_t* bottom = words[1];
  for (size_t j = 0; j < count; j += 4) {
    const __m256d wx0 = _mm256_loadu_pd(cover + j), wx1 = _mm256_loadu_pd(cover + count + j);
    const __m256d w00 = _mm256_mul_pd(wy0, wx0), w10 = _mm256_mul_pd(wy0, wx1);
    const __m256d w01 = _mm256_mul_pd(wx0, wy1), w11 = _mm256_mul_pd(wx1, wy1);
    const __m128i p00 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + j));
    const __m128i p10 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + count + j));
    const __m128i p01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + j));
    const __m128i p11 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + count + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), quad_word(w11, p11, w10, p10, w00, p00, w01, p01));
  }
}

// Eight pixels per step: the drawn ones take the colour bytes of their
// word, the others stay as they were, and so does every spare byte.
__attribute__((target("avx2"))) void write_drawn_avx2(uint8_t* dst, const uint32_t* words, int32_t n) {
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  const __m256i spare = _mm256_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK));
  int32_t c = 0;
  for (; c + 8 <= n; c += 8) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + c));
    const __m256i take = _mm256_and_si256(colour, _mm256_cmpeq_epi32(_mm256_and_si256(w, spare), spare));
    auto* d = reinterpret_cast<__m256i*>(dst + 4 * ptrdiff_t(c));
    _mm256_storeu_si256(d, _mm256_blendv_epi8(_mm256_loadu_si256(d), w, take));
  }
  for (; c < n; ++c) {
    if ((words[c] & PIXEL_SPARE_MASK) == 0) continue;
    uint8_t* d = dst + 4 * ptrdiff_t(c);
    store_pixel_word(d, (load_pixel_word(d) & PIXEL_SPARE_MASK) | (words[c] & PIXEL_COLOUR_MASK));
  }
}

// The same for an upright source: its row's words for the columns the taps
// reach, read in order on vectors with their key test, then picked by the
// taps' column numbers; the extra word at the end (0) serves the taps
// outside the source.
__attribute__((target("avx2"))) void upright_row_words_avx2(uint32_t* row_words, const uint8_t* pixels,
                                                            const uint8_t* mask, int32_t n) {
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  const __m256i spare = _mm256_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK));
  int32_t c = 0;
  for (; c + 8 <= n; c += 8) {
    __m256i w =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * ptrdiff_t(c))), colour);
    if (mask) {
      const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + c)));
      w = _mm256_or_si256(w, _mm256_andnot_si256(_mm256_cmpeq_epi32(m, _mm256_setzero_si256()), spare));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row_words + c), w);
  }
  for (; c < n; ++c) {
    const uint32_t key = mask && mask[c] != 0 ? PIXEL_SPARE_MASK : 0;
    row_words[c] = (load_pixel_word(pixels + 4 * ptrdiff_t(c)) & PIXEL_COLOUR_MASK) | key;
  }
  row_words[n] = 0;
}

// The same sixteen taps at a time where the runs of taps allow it (see
// SlotColumns::pick_base): the 32 words from a run's base in four vectors,
// each permuted by the low three bits of the taps' distances, and the
// right one of the four chosen by the distance's bits 3 and 4.
__attribute__((target("avx2"))) void pick_runs_avx2(int32_t* words, const SlotColumns& columns,
                                                    const uint32_t* row_words) {
  const size_t size = size_t(columns.slots) * size_t(columns.count);
  for (size_t g = 0, k = 0; k < size; ++g, k += PICK_RUN) {
    const __m256i* base = reinterpret_cast<const __m256i*>(row_words + columns.pick_base[g]);
    const __m256i q0 = _mm256_loadu_si256(base), q1 = _mm256_loadu_si256(base + 1);
    const __m256i q2 = _mm256_loadu_si256(base + 2), q3 = _mm256_loadu_si256(base + 3);
    for (size_t half = 0; half < size_t(PICK_RUN); half += 8) {
      const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.pick_index[k + half]));
      const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(at, 28));
      const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(at, 27));
      const auto pick = [&](__m256i q) __attribute__((target("avx2"))) {
        return _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(q, at));
      };
      const __m256 low = _mm256_blendv_ps(pick(q0), pick(q1), bit3);
      const __m256 high = _mm256_blendv_ps(pick(q2), pick(q3), bit3);
      _mm256_storeu_ps(reinterpret_cast<float*>(words + k + half), _mm256_blendv_ps(low, high, bit4));
    }
  }
}

void pick_taps(int32_t* words, const SlotColumns& columns, const uint32_t* row_words) {
  const size_t size = size_t(columns.slots) * size_t(columns.count);
  const int32_t* column = columns.column.data();
#pragma GCC unroll 8
  for (size_t k = 0; k < size; ++k) words[k] = static_cast<int32_t>(row_words[column[k]]);
}

// Four destination columns per step, each in a lane of its own: the lanes
// compute exactly the per-pixel sums (a product per tap, added in tap
// order), with no fused multiply-add, so every lane rounds as a pixel of
// its own would. A masked tap adds 0 to the colour sums and to the opaque
// weight instead of leaving them alone: the same sums. `Slots` is the
// number of taps per column when fixed at compile time, 0 otherwise.
template <bool Keyed, int32_t Slots>
__attribute__((target("avx2"))) void area_row_avx2(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows,
                                                   int32_t row_count, const int32_t* const* words) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const int32_t slots = Slots != 0 ? Slots : columns.slots;
  const size_t count = size_t(columns.count);
  const double* cover = columns.cover.data();
  const __m128i pick_red = byte_pick(PIXEL_RED), pick_green = byte_pick(PIXEL_GREEN), pick_blue = byte_pick(PIXEL_BLUE);
  for (size_t j = 0; j < count; j += 4) {
    __m256d red = _mm256_setzero_pd(), green = red, blue = red, opaque = red, transparent = red;
    for (int32_t r = 0; r < row_count; ++r) {
      const __m256d row_cover = _mm256_set1_pd(rows[r].cover);
      const int32_t* row_words = words[r];
      for (int32_t t = 0; t < slots; ++t) {
        const size_t at = size_t(t) * count + j;
        const __m256d w = _mm256_mul_pd(row_cover, _mm256_loadu_pd(cover + at));
        if (row_words == nullptr) {
          // Opaque black: its products are all 0.
          opaque = _mm256_add_pd(opaque, w);
          continue;
        }
        const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_words + at));
        __m256d w_opaque = w;
        if constexpr (Keyed) {
          const __m128i m = _mm_cmpeq_epi32(_mm_and_si128(word, byte), byte);
          const __m256d lanes = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(m));
          transparent = _mm256_add_pd(transparent, _mm256_and_pd(lanes, w));
          w_opaque = _mm256_andnot_pd(lanes, w);
        }
        const __m256d r_value = byte_values(word, pick_red);
        const __m256d g_value = byte_values(word, pick_green);
        const __m256d b_value = byte_values(word, pick_blue);
        red = _mm256_add_pd(red, _mm256_mul_pd(w_opaque, r_value));
        green = _mm256_add_pd(green, _mm256_mul_pd(w_opaque, g_value));
        blue = _mm256_add_pd(blue, _mm256_mul_pd(w_opaque, b_value));
        opaque = _mm256_add_pd(opaque, w_opaque);
      }
    }
    const __m128i drawn = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(_mm256_cmp_pd(transparent, opaque, _CMP_LT_OQ)),
                                    _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
    const __m128i mean_red = _mm256_cvttpd_epi32(_mm256_div_pd(red, opaque));
    const __m128i mean_green = _mm256_cvttpd_epi32(_mm256_div_pd(green, opaque));
    const __m128i mean_blue = _mm256_cvttpd_epi32(_mm256_div_pd(blue, opaque));
    // The means are below 256 where the pixel is drawn.
    const __m128i word = drawn_word(mean_red, mean_green, mean_blue);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                     _mm_and_si128(word, _mm_or_si128(drawn, _mm_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK)))));
  }
}

// The key bits of four gathered words (spare byte 0xFF where masked) as
// all-ones or 0 lanes of doubles.
__attribute__((target("avx2"), always_inline)) inline __m256d key_lanes(__m128i words) {
  const __m128i spare = _mm_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK));
  return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(_mm_and_si128(words, spare), spare)));
}
__attribute__((target("avx2"), always_inline)) inline __m128i load_words(const int32_t* words) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}
__attribute__((target("avx2"), always_inline)) inline bool any_key(__m128i words) {
  return _mm_testz_si128(words, _mm_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK))) == 0;
}
// The word to write: the drawn word where `drawn` (all-ones or 0 lanes of
// doubles), its colour bytes marked not drawn elsewhere.
__attribute__((target("avx2"), always_inline)) inline __m128i drawn_where(__m128i word, __m256d drawn) {
  const __m128i lanes = _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(_mm256_castpd_si256(drawn), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
  return _mm_and_si128(word, _mm_or_si128(lanes, _mm_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK))));
}

// The per-lane selects of keyed enlarging below give each lane what the
// pixel-by-pixel mix computes for its pixel: a masked sum or share adds the
// weight of a masked tap and an exact 0 for the others (x + 0 is x), a
// masked tap's weight becomes 0 (its product an exact 0), and the products
// are added in the pixel's own order. A lane's decision to skip its pixel
// is made by its own key bits. Groups of four columns none of whose taps
// nor neighbours are masked keep their weights and draw every pixel, as
// the rule gives then.

// A row that mixes in the next source row: quads where the column mixes
// in the next column, vertical pairs elsewhere (column weights 1 and 0, so
// that w00 and w01 are the pair's weights and w10, w11 are 0). A quad is
// skipped when its masked weight passes 0.5; a vertical pair by the
// neighbour share rule, its neighbours the columns left (slot 2) and right
// (slot 1) in both rows.
__attribute__((target("avx2"))) void keyed_quad_row_avx2(uint32_t* out, const KeyedMixColumns& columns, double upper,
                                                         double lower, const int32_t* top, const int32_t* bottom) {
  const SlotColumns& taps = columns.taps;
  const size_t count = size_t(taps.count);
  const double* cover = taps.cover.data();
  const __m256d wy0 = _mm256_set1_pd(upper), wy1 = _mm256_set1_pd(lower);
  const __m256d half = _mm256_set1_pd(0.5), all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  for (size_t j = 0; j < count; j += 4) {
    const __m256d wx0 = _mm256_loadu_pd(cover + j), wx1 = _mm256_loadu_pd(cover + count + j);
    __m256d w00 = _mm256_mul_pd(wy0, wx0), w10 = _mm256_mul_pd(wy0, wx1);
    __m256d w01 = _mm256_mul_pd(wx0, wy1), w11 = _mm256_mul_pd(wx1, wy1);
    const __m128i p00 = load_words(top + j), p10 = load_words(top + count + j);
    const __m128i p01 = load_words(bottom + j), p11 = load_words(bottom + count + j);
    const __m128i left_top = load_words(top + 2 * count + j), left_bottom = load_words(bottom + 2 * count + j);
    __m256d drawn = all;
    if (any_key(_mm_or_si128(_mm_or_si128(_mm_or_si128(p00, p10), _mm_or_si128(p01, p11)),
                             _mm_or_si128(left_top, left_bottom)))) {
      const __m256d m00 = key_lanes(p00), m10 = key_lanes(p10), m01 = key_lanes(p01), m11 = key_lanes(p11);
      __m256d masked = _mm256_add_pd(_mm256_and_pd(m11, w11), _mm256_and_pd(m10, w10));
      masked = _mm256_add_pd(masked, _mm256_and_pd(m00, w00));
      masked = _mm256_add_pd(masked, _mm256_and_pd(m01, w01));
      const __m256d quad_skip = _mm256_cmp_pd(masked, half, _CMP_GT_OQ);
      // The pair's weights are w00 and w01; halving is exact.
      const __m256d half_a = _mm256_mul_pd(w00, half), half_b = _mm256_mul_pd(w01, half);
      const __m256d before =
          _mm256_add_pd(_mm256_and_pd(key_lanes(left_top), half_a), _mm256_and_pd(key_lanes(left_bottom), half_b));
      const __m256d after = _mm256_add_pd(_mm256_and_pd(m10, half_a), _mm256_and_pd(m11, half_b));
      __m256d share =
          _mm256_and_pd(_mm256_loadu_pd(reinterpret_cast<const double*>(columns.has_left.data() + j)), before);
      share = _mm256_add_pd(
          share, _mm256_and_pd(_mm256_loadu_pd(reinterpret_cast<const double*>(columns.has_right.data() + j)), after));
      share = _mm256_add_pd(share, _mm256_add_pd(_mm256_and_pd(m00, w00), _mm256_and_pd(m01, w01)));
      const __m256d pair_skip = _mm256_or_pd(
          _mm256_cmp_pd(share, _mm256_loadu_pd(columns.pair_limit.data() + j), _CMP_GT_OQ), _mm256_and_pd(m00, m01));
      const __m256d quad = _mm256_loadu_pd(reinterpret_cast<const double*>(columns.mixed.data() + j));
      drawn = _mm256_xor_pd(_mm256_blendv_pd(pair_skip, quad_skip, quad), all);
      w00 = _mm256_andnot_pd(m00, w00);
      w10 = _mm256_andnot_pd(m10, w10);
      w01 = _mm256_andnot_pd(m01, w01);
      w11 = _mm256_andnot_pd(m11, w11);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                     drawn_where(quad_word(w11, p11, w10, p10, w00, p00, w01, p01), drawn));
  }
}

// A row that does not mix in the next source row: horizontal pairs where
// the column mixes in the next column, single taps elsewhere (weights 1
// and 0). A pair is skipped by the neighbour share rule, its neighbours
// the rows above and below (null when there is none, the same for every
// column); a single tap when it is masked. Its sum is va * pa + vb * pb.
__attribute__((target("avx2"))) void keyed_pair_row_avx2(uint32_t* out, const KeyedMixColumns& columns,
                                                         const int32_t* above, const int32_t* here,
                                                         const int32_t* below, bool draw_singles) {
  const SlotColumns& taps = columns.taps;
  const size_t count = size_t(taps.count);
  const double* cover = taps.cover.data();
  const __m256d half = _mm256_set1_pd(0.5), all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256d limit = _mm256_set1_pd(share_limit(above != nullptr, below != nullptr));
  const __m128i zero = _mm_setzero_si128();
  for (size_t j = 0; j < count; j += 4) {
    __m256d wa = _mm256_loadu_pd(cover + j), wb = _mm256_loadu_pd(cover + count + j);
    const __m128i pa = load_words(here + j), pb = load_words(here + count + j);
    const __m128i above_a = above ? load_words(above + j) : zero,
                  above_b = above ? load_words(above + count + j) : zero;
    const __m128i below_a = below ? load_words(below + j) : zero,
                  below_b = below ? load_words(below + count + j) : zero;
    const __m256d pair = _mm256_loadu_pd(reinterpret_cast<const double*>(columns.mixed.data() + j));
    __m256d drawn = draw_singles ? all : pair;
    if (any_key(_mm_or_si128(_mm_or_si128(_mm_or_si128(pa, pb), _mm_or_si128(above_a, above_b)),
                             _mm_or_si128(below_a, below_b)))) {
      const __m256d ma = key_lanes(pa), mb = key_lanes(pb);
      const __m256d half_a = _mm256_mul_pd(wa, half), half_b = _mm256_mul_pd(wb, half);
      __m256d share = _mm256_setzero_pd();
      if (above)
        share = _mm256_add_pd(_mm256_and_pd(key_lanes(above_a), half_a), _mm256_and_pd(key_lanes(above_b), half_b));
      if (below) {
        share = _mm256_add_pd(
            share, _mm256_add_pd(_mm256_and_pd(key_lanes(below_a), half_a), _mm256_and_pd(key_lanes(below_b), half_b)));
      }
      share = _mm256_add_pd(share, _mm256_add_pd(_mm256_and_pd(ma, wa), _mm256_and_pd(mb, wb)));
      const __m256d pair_skip = _mm256_or_pd(_mm256_cmp_pd(share, limit, _CMP_GT_OQ), _mm256_and_pd(ma, mb));
      drawn = _mm256_andnot_pd(_mm256_blendv_pd(ma, pair_skip, pair), drawn);
      wa = _mm256_andnot_pd(ma, wa);
      wb = _mm256_andnot_pd(mb, wb);
    }
    const auto mean = [&](int at) __attribute__((target("avx2"))) {
      const __m128i pick = byte_pick(at);
      return _mm256_cvttpd_epi32(
          _mm256_add_pd(_mm256_mul_pd(wa, byte_values(pa, pick)), _mm256_mul_pd(wb, byte_values(pb, pick))));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                     drawn_where(drawn_word(mean(PIXEL_RED), mean(PIXEL_GREEN), mean(PIXEL_BLUE)), drawn));
  }
}

// Eight words per step: the reserved grey moved below it, the key bit
// turned into the drawn mark.
__attribute__((target("avx2"))) void single_row_avx2(uint32_t* out, size_t count, const int32_t* words) {
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  const __m256i spare = _mm256_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK));
  const __m256i reserved = _mm256_set1_epi32(static_cast<int>(colour_to_pixel_word(0x818181)));
  const __m256i below_reserved = _mm256_set1_epi32(static_cast<int>(colour_to_pixel_word(0x808080)));
  for (size_t j = 0; j < count; j += 8) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + j));
    __m256i c = _mm256_and_si256(w, colour);
    c = _mm256_blendv_epi8(c, below_reserved, _mm256_cmpeq_epi32(c, reserved));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_or_si256(c, _mm256_andnot_si256(w, spare)));
  }
}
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

void write_drawn_row(uint8_t* dst, const uint32_t* words, int32_t n) {
#if defined(__x86_64__)
  write_drawn_avx2(dst, words, n);
#else
  (void)dst, (void)words, (void)n;
#endif
}

bool area_rows_vectorised() {
#if defined(__x86_64__)
  return HAS_AVX2;
#else
  return false;
#endif
}

#if defined(__x86_64__)
namespace {

// Points gathered.words[r] at the taps' words of row tap r, gathering the
// rows not already held; a row outside the source gets null, or the block
// of zeros (opaque black) when `zeros_outside`.
void gather_rows(const SlotColumns& columns, const AreaRowTap* rows, int32_t row_count, GatheredRows& gathered,
                 bool zeros_outside) {
  const size_t size = size_t(columns.slots) * size_t(columns.count);
  const size_t blocks = size_t(row_count) + 1;
  if (gathered.size != size || gathered.source.size() < blocks) {
    gathered.size = size;
    gathered.storage.assign(size * blocks, 0);
    gathered.source.assign(blocks, nullptr);
    gathered.next = 0;
    // Room for the words a run of picks reads past the last column.
    if (columns.upright) gathered.row_words.assign(size_t(columns.span) + 1 + PICK_REACH, 0);
    if (zeros_outside) gathered.zeros.assign(size, 0);
  }
  // Rows under the previous destination row keep their blocks; the others
  // take blocks round the ring, which holds one more than a row needs.
  gathered.words.resize(size_t(row_count));
  for (int32_t r = 0; r < row_count; ++r) {
    const AreaRowTap& row = rows[r];
    if (!row.inside) {
      gathered.words[r] = zeros_outside ? gathered.zeros.data() : nullptr;
      continue;
    }
    size_t b = 0;
    while (b < gathered.source.size() && gathered.source[b] != row.pixels) ++b;
    if (b == gathered.source.size()) {
      // Never a block an earlier row of this destination row reads.
      const auto in_use = [&](size_t block) {
        for (int32_t q = 0; q < r; ++q) {
          if (gathered.words[q] == gathered.storage.data() + block * size) return true;
        }
        return false;
      };
      while (in_use(gathered.next)) gathered.next = (gathered.next + 1) % gathered.source.size();
      b = gathered.next;
      gathered.next = (gathered.next + 1) % gathered.source.size();
      gathered.source[b] = row.pixels;
      int32_t* block = gathered.storage.data() + b * size;
      if (columns.upright) {
        upright_row_words_avx2(gathered.row_words.data(), row.pixels + 4 * ptrdiff_t(columns.first_column),
                               row.mask ? row.mask + columns.first_column : nullptr, columns.span);
        if (!columns.pick_base.empty()) {
          (USE_AVX512 ? avx512::pick_taps : pick_runs_avx2)(block, columns, gathered.row_words.data());
        } else {
          pick_taps(block, columns, gathered.row_words.data());
        }
      } else {
        gather_taps(block, columns, row);
      }
    }
    gathered.words[r] = gathered.storage.data() + b * size;
  }
}

}  // namespace
#endif

void area_average_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, int32_t row_count,
                      GatheredRows& gathered) {
#if defined(__x86_64__)
  gather_rows(columns, rows, row_count, gathered, false);
  const bool keyed = rows[0].mask != nullptr;
  if (USE_AVX512) {
    avx512::area_row(out, columns, rows, row_count, gathered.words.data(), keyed);
    return;
  }
  if (columns.slots == 2) {
    (keyed ? area_row_avx2<true, 2> : area_row_avx2<false, 2>)(out, columns, rows, row_count, gathered.words.data());
  } else {
    (keyed ? area_row_avx2<true, 0> : area_row_avx2<false, 0>)(out, columns, rows, row_count, gathered.words.data());
  }
#else
  (void)out, (void)columns, (void)rows, (void)row_count, (void)gathered;
#endif
}

void enlarge_mix_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, GatheredRows& gathered) {
#if defined(__x86_64__)
  gather_rows(columns, rows, 2, gathered, true);
  (USE_AVX512 ? avx512::mix_row : mix_row_avx2)(out, columns, rows, gathered.words.data());
#else
  (void)out, (void)columns, (void)rows, (void)gathered;
#endif
}

void keyed_mix_row(uint32_t* out, const KeyedMixColumns& columns, const AreaRowTap* rows, bool mixed_row,
                   bool draw_singles, GatheredRows& gathered) {
#if defined(__x86_64__)
  gather_rows(columns.taps, rows, mixed_row ? 2 : 3, gathered, false);
  const int32_t* const* words = gathered.words.data();
  if (mixed_row) {
    (USE_AVX512 ? avx512::keyed_quad_row : keyed_quad_row_avx2)(out, columns, rows[0].cover, rows[1].cover, words[0],
                                                                words[1]);
  } else {
    (USE_AVX512 ? avx512::keyed_pair_row : keyed_pair_row_avx2)(out, columns, words[0], words[1], words[2],
                                                                draw_singles);
  }
#else
  (void)out, (void)columns, (void)rows, (void)mixed_row, (void)draw_singles, (void)gathered;
#endif
}

void single_tap_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap& row, GatheredRows& gathered) {
#if defined(__x86_64__)
  gather_rows(columns, &row, 1, gathered, false);
  single_row_avx2(out, size_t(columns.count), gathered.words[0]);
#else
  (void)out, (void)columns, (void)row, (void)gathered;
#endif
}

}  // namespace orva
