/*
 * Computes rows of a filtered scaled copy eight destination columns at a time, from pixel words
 * gathered beforehand for each source row. Colour bytes are widened to doubles, weighted, summed,
 * truncated and packed into words whose spare byte says whether to draw. Key tests become
 * eight-bit masks that zero the weights of masked taps and choose the pixels to skip. supported()
 * must have returned true before another function here is called; pick_taps can then fill the
 * words the row kernels read. Only the processor test is remembered between calls. Builds for
 * other processors get empty bodies.
 */
#include "graphics/smooth_rows_avx512.h"

#include "graphics/pixel_write.h"

#if defined(__x86_64__)
// GCC 12 warns that the conversion intrinsics' undefined pass-through
// operand is used uninitialised when they inline (it is not: every lane is
// written).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace orva::avx512 {

#if defined(__x86_64__)
// Enables these instruction sets function by function, so the rest of the translation unit needs
// no special build flags. Lambdas inside the kernels carry the attribute too, because they are
// functions of their own.
#define ORVA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

namespace {

// One colour byte of eight pixel words as doubles: `pick` moves byte `at`
// of each word to the bottom of its lane and clears the rest.
ORVA_AVX512 inline __m256i byte_pick(int at) {
  const char a = static_cast<char>(at);
  // An index of -1 has its top bit set, which makes the shuffle write 0. The shuffle works within
  // each 16-byte half, so the indices start again at a for the upper four words. With at = 2, the
  // second word takes byte 6 of its half into its lowest byte.
  return _mm256_setr_epi8(a, -1, -1, -1, a + 4, -1, -1, -1, a + 8, -1, -1, -1, a + 12, -1, -1, -1, a, -1, -1, -1, a + 4,
                          -1, -1, -1, a + 8, -1, -1, -1, a + 12, -1, -1, -1);
}
// The picked lanes hold 0 to 255, so the signed conversion to double is exact.
ORVA_AVX512 inline __m512d byte_values(__m256i words, __m256i pick) {
  return _mm512_cvtepi32_pd(_mm256_shuffle_epi8(words, pick));
}
ORVA_AVX512 inline __m256i load_words(const int32_t* words) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
}
// The key bits of eight gathered words (spare byte 0xFF where masked).
ORVA_AVX512 inline __mmask8 keys(__m256i words) {
  // A lane's bit is set when any bit of the spare byte is set; the colour bytes do not affect the
  // test.
  return _mm256_test_epi32_mask(words, _mm256_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK)));
}
// Lanes of all-ones or 0 per column (KeyedMixColumns) as a mask.
ORVA_AVX512 inline __mmask8 lane_mask(const int64_t* lanes) { return _mm512_movepi64_mask(_mm512_loadu_si512(lanes)); }

// The colour bytes of a word for means below 256, the reserved grey moved
// below it, marked drawn where `drawn`; the others keep their colour bytes
// with the spare byte 0 (not drawn).
ORVA_AVX512 inline __m256i drawn_word(__m256i red, __m256i green, __m256i blue, __mmask8 drawn) {
  const __m256i reserved = _mm256_set1_epi32(static_cast<int>(colour_to_pixel_word(0x818181)));
  const __m256i below_reserved = _mm256_set1_epi32(static_cast<int>(colour_to_pixel_word(0x808080)));
  __m256i word = _mm256_or_si256(
      _mm256_slli_epi32(red, 8 * PIXEL_RED),
      _mm256_or_si256(_mm256_slli_epi32(green, 8 * PIXEL_GREEN), _mm256_slli_epi32(blue, 8 * PIXEL_BLUE)));
  // The grey is compared before the spare byte is filled, because the comparison covers the whole
  // word. A mean of 0x81 in all three colours becomes 0x80 in all three, while 0x81, 0x81, 0x80
  // stays as it is.
  word = _mm256_mask_mov_epi32(word, _mm256_cmpeq_epi32_mask(word, reserved), below_reserved);
  return _mm256_mask_or_epi32(word, drawn, word, _mm256_set1_epi32(static_cast<int>(PIXEL_SPARE_MASK)));
}

// The drawn word of eight pixels mixed from four taps each: every colour
// byte is w11 * p11 + w10 * p10 + w00 * p00 + w01 * p01 added in that order.
ORVA_AVX512 inline __m256i quad_word(__m512d w11, __m256i p11, __m512d w10, __m256i p10, __m512d w00, __m256i p00,
                                     __m512d w01, __m256i p01, __mmask8 drawn) {
  // Addition of doubles is not associative, so another order could round differently and change a
  // truncated byte. The conversion cuts towards zero: a sum of 127.9 gives 127.
  const auto mean = [&](int at) ORVA_AVX512 {
    const __m256i pick = byte_pick(at);
    __m512d sum = _mm512_add_pd(_mm512_mul_pd(w11, byte_values(p11, pick)), _mm512_mul_pd(w10, byte_values(p10, pick)));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(w00, byte_values(p00, pick)));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(w01, byte_values(p01, pick)));
    return _mm512_cvttpd_epi32(sum);
  };
  return drawn_word(mean(PIXEL_RED), mean(PIXEL_GREEN), mean(PIXEL_BLUE), drawn);
}

ORVA_AVX512 inline void store_words(uint32_t* out, __m256i words) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
}

// As area_row_avx2: a masked tap's weight goes to the transparent sum and
// is 0 in the colour sums and the opaque weight.
template <bool Keyed, int32_t Slots>
ORVA_AVX512 void area_row_8(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, int32_t row_count,
                            const int32_t* const* words) {
  // A nonzero Slots fixes the inner loop's length at compile time; 0 means that the length is read
  // from the columns.
  const int32_t slots = Slots != 0 ? Slots : columns.slots;
  const size_t count = size_t(columns.count);
  const double* cover = columns.cover.data();
  const __m256i pick_red = byte_pick(PIXEL_RED), pick_green = byte_pick(PIXEL_GREEN);
  const __m256i pick_blue = byte_pick(PIXEL_BLUE);
  // There is no loop for a remainder: count is a multiple of sixteen, padding columns included,
  // and out must have room for that many words.
  for (size_t j = 0; j < count; j += 8) {
    __m512d red = _mm512_setzero_pd(), green = red, blue = red, opaque = red, transparent = red;
    for (int32_t r = 0; r < row_count; ++r) {
      const __m512d row_cover = _mm512_set1_pd(rows[r].cover);
      const int32_t* row_words = words[r];
      for (int32_t t = 0; t < slots; ++t) {
        const size_t at = size_t(t) * count + j;
        const __m512d w = _mm512_mul_pd(row_cover, _mm512_loadu_pd(cover + at));
        // A null row still counts in the opaque weight, so it darkens the mean instead of dropping
        // out of it. With one tap of red 200 and weight 1 and a null row of weight 1, the result
        // is 200 / 2 = 100.
        if (row_words == nullptr) {
          // Opaque black: its products are all 0.
          opaque = _mm512_add_pd(opaque, w);
          continue;
        }
        const __m256i word = load_words(row_words + at);
        __m512d w_opaque = w;
        if constexpr (Keyed) {
          const __mmask8 masked = keys(word);
          transparent = _mm512_add_pd(transparent, _mm512_maskz_mov_pd(masked, w));
          w_opaque = _mm512_maskz_mov_pd(static_cast<__mmask8>(~masked), w);
        }
        red = _mm512_add_pd(red, _mm512_mul_pd(w_opaque, byte_values(word, pick_red)));
        green = _mm512_add_pd(green, _mm512_mul_pd(w_opaque, byte_values(word, pick_green)));
        blue = _mm512_add_pd(blue, _mm512_mul_pd(w_opaque, byte_values(word, pick_blue)));
        opaque = _mm512_add_pd(opaque, w_opaque);
      }
    }
    // The comparison is strict, so equal weights, such as 0.5 and 0.5, leave the pixel undrawn. So
    // does a column with no weight at all, where 0 is not below 0; its 0 / 0 quotients never reach
    // a drawn pixel.
    const __mmask8 drawn = _mm512_cmp_pd_mask(transparent, opaque, _CMP_LT_OQ);
    // The means are below 256 where the pixel is drawn.
    store_words(out + j, drawn_word(_mm512_cvttpd_epi32(_mm512_div_pd(red, opaque)),
                                    _mm512_cvttpd_epi32(_mm512_div_pd(green, opaque)),
                                    _mm512_cvttpd_epi32(_mm512_div_pd(blue, opaque)), drawn));
  }
}

}  // namespace

bool supported() {
  // The test runs once, on the first call, and later calls return the stored answer.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  }();
  return has;
}

ORVA_AVX512 void pick_taps(int32_t* words, const SlotColumns& columns, const uint32_t* row_words) {
  static_assert(PICK_RUN == 16 && PICK_REACH == 32, "one permutation of two vectors of sixteen words");
  const size_t size = size_t(columns.slots) * size_t(columns.count);
  // Runs follow slot order and not columns: g counts the runs and k is the first tap of run g. The
  // size is a multiple of sixteen because count is, so the last store stays inside words.
  for (size_t g = 0, k = 0; k < size; ++g, k += PICK_RUN) {
    const uint32_t* base = row_words + columns.pick_base[g];
    // Indices 0 to 15 choose from the first vector and 16 to 31 from the second, so index 20
    // yields base[20]. Both vectors are loaded whole whatever the indices are, so row_words must
    // be readable for 32 words from each base.
    const __m512i picked = _mm512_permutex2var_epi32(
        _mm512_loadu_si512(base), _mm512_loadu_si512(&columns.pick_index[k]), _mm512_loadu_si512(base + 16));
    _mm512_storeu_si512(words + k, picked);
  }
}

void area_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, int32_t row_count,
              const int32_t* const* words, bool keyed) {
  // Two slots get their own instantiation with a fixed inner loop; other slot counts share the
  // general one.
  if (columns.slots == 2) {
    (keyed ? area_row_8<true, 2> : area_row_8<false, 2>)(out, columns, rows, row_count, words);
  } else {
    (keyed ? area_row_8<true, 0> : area_row_8<false, 0>)(out, columns, rows, row_count, words);
  }
}

// As mix_row_avx2.
ORVA_AVX512 void mix_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows,
                         const int32_t* const* words) {
  const size_t count = size_t(columns.count);
  const double* cover = columns.cover.data();
  const __m512d wy0 = _mm512_set1_pd(rows[0].cover), wy1 = _mm512_set1_pd(rows[1].cover);
  const int32_t* top = words[0];
  const int32_t* bottom = words[1];
  for (size_t j = 0; j < count; j += 8) {
    // The four weights are products of a row and a column weight. With columns 0.75 and 0.25 and
    // rows 0.5 and 0.5, the left taps weigh 0.375 each and the right taps 0.125 each; left bytes
    // of 200 and right bytes of 100 then give 175.
    const __m512d wx0 = _mm512_loadu_pd(cover + j), wx1 = _mm512_loadu_pd(cover + count + j);
    const __m512d w00 = _mm512_mul_pd(wy0, wx0), w10 = _mm512_mul_pd(wy0, wx1);
    const __m512d w01 = _mm512_mul_pd(wx0, wy1), w11 = _mm512_mul_pd(wx1, wy1);
    store_words(out + j, quad_word(w11, load_words(bottom + count + j), w10, load_words(top + count + j), w00,
                                   load_words(top + j), w01, load_words(bottom + j), 0xFF));
  }
}

// As keyed_quad_row_avx2, the selects on mask registers.
ORVA_AVX512 void keyed_quad_row(uint32_t* out, const KeyedMixColumns& columns, double upper, double lower,
                                const int32_t* top, const int32_t* bottom) {
  const SlotColumns& taps = columns.taps;
  const size_t count = size_t(taps.count);
  const double* cover = taps.cover.data();
  const __m512d wy0 = _mm512_set1_pd(upper), wy1 = _mm512_set1_pd(lower), half = _mm512_set1_pd(0.5);
  for (size_t j = 0; j < count; j += 8) {
    const __m512d wx0 = _mm512_loadu_pd(cover + j), wx1 = _mm512_loadu_pd(cover + count + j);
    __m512d w00 = _mm512_mul_pd(wy0, wx0), w10 = _mm512_mul_pd(wy0, wx1);
    __m512d w01 = _mm512_mul_pd(wx0, wy1), w11 = _mm512_mul_pd(wx1, wy1);
    const __m256i p00 = load_words(top + j), p10 = load_words(top + count + j);
    const __m256i p01 = load_words(bottom + j), p11 = load_words(bottom + count + j);
    const __mmask8 m00 = keys(p00), m10 = keys(p10), m01 = keys(p01), m11 = keys(p11);
    // Only the key bits of the column before are needed: it never adds colour, but counts as a
    // neighbour in the vertical pair test.
    const __mmask8 left_top = keys(load_words(top + 2 * count + j));
    const __mmask8 left_bottom = keys(load_words(bottom + 2 * count + j));
    __mmask8 drawn = 0xFF;
    // Without a masked tap both skip tests would come out false and the weights would stay
    // unchanged, so the block can be passed over.
    if ((m00 | m10 | m01 | m11 | left_top | left_bottom) != 0) {
      __m512d masked = _mm512_add_pd(_mm512_maskz_mov_pd(m11, w11), _mm512_maskz_mov_pd(m10, w10));
      masked = _mm512_add_pd(masked, _mm512_maskz_mov_pd(m00, w00));
      masked = _mm512_add_pd(masked, _mm512_maskz_mov_pd(m01, w01));
      // A quad is skipped when more than half of its weight is masked; exactly 0.5 is still drawn.
      const __mmask8 quad_skip = _mm512_cmp_pd_mask(masked, half, _CMP_GT_OQ);
      // In a column that does not mix, the horizontal weights are 1 and 0, so w00 and w01 are the
      // pair's full weights. A masked neighbour beside a tap counts half of that tap's weight.
      const __m512d half_a = _mm512_mul_pd(w00, half), half_b = _mm512_mul_pd(w01, half);
      const __m512d before =
          _mm512_add_pd(_mm512_maskz_mov_pd(left_top, half_a), _mm512_maskz_mov_pd(left_bottom, half_b));
      const __m512d after = _mm512_add_pd(_mm512_maskz_mov_pd(m10, half_a), _mm512_maskz_mov_pd(m11, half_b));
      // At an edge the neighbour slot repeats the column itself, so without this mask the pair's
      // own key would be counted a second time as a neighbour's.
      __m512d share = _mm512_maskz_mov_pd(lane_mask(columns.has_left.data() + j), before);
      share = _mm512_add_pd(share, _mm512_maskz_mov_pd(lane_mask(columns.has_right.data() + j), after));
      share = _mm512_add_pd(share, _mm512_add_pd(_mm512_maskz_mov_pd(m00, w00), _mm512_maskz_mov_pd(m01, w01)));
      // With weights 0.75 and 0.25 and both neighbours, a masked upper tap and a masked upper left
      // neighbour give 0.75 + 0.375 = 1.125, above the limit of 1, so the pair is skipped. Two
      // masked taps alone give exactly 1, which does not pass that limit, hence the separate m00 &
      // m01 test.
      const __mmask8 pair_skip =
          _mm512_cmp_pd_mask(share, _mm512_loadu_pd(columns.pair_limit.data() + j), _CMP_GT_OQ) | (m00 & m01);
      const __mmask8 quad = lane_mask(columns.mixed.data() + j);
      drawn = static_cast<__mmask8>(~((quad & quad_skip) | (~quad & pair_skip)));
      // The remaining weights are not scaled up again. Four taps of weight 0.25, one masked and
      // the others 200, give 150.
      w00 = _mm512_maskz_mov_pd(static_cast<__mmask8>(~m00), w00);
      w10 = _mm512_maskz_mov_pd(static_cast<__mmask8>(~m10), w10);
      w01 = _mm512_maskz_mov_pd(static_cast<__mmask8>(~m01), w01);
      w11 = _mm512_maskz_mov_pd(static_cast<__mmask8>(~m11), w11);
    }
    store_words(out + j, quad_word(w11, p11, w10, p10, w00, p00, w01, p01, drawn));
  }
}

// As keyed_pair_row_avx2, the selects on mask registers.
ORVA_AVX512 void keyed_pair_row(uint32_t* out, const KeyedMixColumns& columns, const int32_t* above,
                                const int32_t* here, const int32_t* below, bool draw_singles) {
  const SlotColumns& taps = columns.taps;
  const size_t count = size_t(taps.count);
  const double* cover = taps.cover.data();
  const __m512d half = _mm512_set1_pd(0.5);
  // The neighbours of a horizontal pair are the rows above and below, so one limit serves the
  // whole row.
  const __m512d limit = _mm512_set1_pd(share_limit(above != nullptr, below != nullptr));
  const __m256i pick_red = byte_pick(PIXEL_RED), pick_green = byte_pick(PIXEL_GREEN);
  const __m256i pick_blue = byte_pick(PIXEL_BLUE);
  for (size_t j = 0; j < count; j += 8) {
    __m512d wa = _mm512_loadu_pd(cover + j), wb = _mm512_loadu_pd(cover + count + j);
    const __m256i pa = load_words(here + j), pb = load_words(here + count + j);
    const __mmask8 ma = keys(pa), mb = keys(pb);
    // A missing row gives no key bits and so adds nothing to the share.
    const __mmask8 above_a = above ? keys(load_words(above + j)) : 0;
    const __mmask8 above_b = above ? keys(load_words(above + count + j)) : 0;
    const __mmask8 below_a = below ? keys(load_words(below + j)) : 0;
    const __mmask8 below_b = below ? keys(load_words(below + count + j)) : 0;
    const __mmask8 pair = lane_mask(columns.mixed.data() + j);
    // Without draw_singles the columns that do not mix start out undrawn, and the steps below can
    // only clear more bits.
    __mmask8 drawn = draw_singles ? 0xFF : pair;
    if ((ma | mb | above_a | above_b | below_a | below_b) != 0) {
      const __m512d half_a = _mm512_mul_pd(wa, half), half_b = _mm512_mul_pd(wb, half);
      __m512d share = _mm512_setzero_pd();
      if (above) share = _mm512_add_pd(_mm512_maskz_mov_pd(above_a, half_a), _mm512_maskz_mov_pd(above_b, half_b));
      if (below) {
        share = _mm512_add_pd(
            share, _mm512_add_pd(_mm512_maskz_mov_pd(below_a, half_a), _mm512_maskz_mov_pd(below_b, half_b)));
      }
      // The pair's own masked weights count in full. With weights 0.5 and 0.5, only a row above,
      // and both of its taps masked along with tap a, the share is 0.25 + 0.25 + 0.5 = 1, above
      // the limit of 0.75.
      share = _mm512_add_pd(share, _mm512_add_pd(_mm512_maskz_mov_pd(ma, wa), _mm512_maskz_mov_pd(mb, wb)));
      const __mmask8 pair_skip = _mm512_cmp_pd_mask(share, limit, _CMP_GT_OQ) | (ma & mb);
      // A single tap is skipped only for its own key; the neighbour share does not apply to it.
      drawn &= static_cast<__mmask8>(~((pair & pair_skip) | (~pair & ma)));
      wa = _mm512_maskz_mov_pd(static_cast<__mmask8>(~ma), wa);
      wb = _mm512_maskz_mov_pd(static_cast<__mmask8>(~mb), wb);
    }
    // For a single tap the weights are 1 and 0, so the sum is exactly its own byte.
    const auto mean = [&](__m256i pick) ORVA_AVX512 {
      return _mm512_cvttpd_epi32(
          _mm512_add_pd(_mm512_mul_pd(wa, byte_values(pa, pick)), _mm512_mul_pd(wb, byte_values(pb, pick))));
    };
    store_words(out + j, drawn_word(mean(pick_red), mean(pick_green), mean(pick_blue), drawn));
  }
}

#else

// Callers that test this first never reach the empty bodies below, which leave their output
// untouched.
bool supported() { return false; }
void pick_taps(int32_t*, const SlotColumns&, const uint32_t*) {}
void area_row(uint32_t*, const SlotColumns&, const AreaRowTap*, int32_t, const int32_t* const*, bool) {}
void mix_row(uint32_t*, const SlotColumns&, const AreaRowTap*, const int32_t* const*) {}
void keyed_quad_row(uint32_t*, const KeyedMixColumns&, double, double, const int32_t*, const int32_t*) {}
void keyed_pair_row(uint32_t*, const KeyedMixColumns&, const int32_t*, const int32_t*, const int32_t*, bool) {}

#endif

}  // namespace orva::avx512
