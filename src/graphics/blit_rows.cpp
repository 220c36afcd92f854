#include "graphics/blit_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/pixel_write.h"
#include "platform/process/cpu_clones.h"

namespace orva {

namespace {

inline uint8_t blend_lane(uint8_t d, uint8_t s, uint16_t u, uint16_t v) {
  return static_cast<uint8_t>(static_cast<uint16_t>(d * u + s * v + 127) / 255);
}

// Pixels k .. n - 1 one at a time, branch-free: `take` holds the colour
// bytes to copy, all of them or none where the mask byte is set.
template <bool Keyed, bool Invert>
__attribute__((always_inline)) inline void direct_pixels(uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                                         int32_t k, int32_t n) {
  for (; k < n; ++k) {
    const uint32_t d = load_pixel_word(dst + 4 * k);
    uint32_t s = load_pixel_word(src + 4 * k);
    if constexpr (Invert) s = ~s;
    uint32_t take = PIXEL_COLOUR_MASK;
    if constexpr (Keyed) take &= -static_cast<uint32_t>(mask[k] == 0);
    store_pixel_word(dst + 4 * k, (d & ~take) | (s & take));
  }
}

// Groups of eight pixels with no branch on the mask, then the last few one
// at a time, equally branch-free, so that short sprite rows with scattered
// transparent pixels cost no mispredictions. A group is two SSE2 vectors of
// four pixels; `take` holds the colour bytes of the pixels to copy: all of
// them, or those whose mask byte is 0 (each mask byte widened to its
// pixel's four bytes).
template <bool Keyed, bool Invert>
__attribute__((always_inline)) inline void contiguous_direct(uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                                             int32_t n) {
  int32_t k = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  for (; k + 8 <= n; k += 8) {
    __m128i take_lo = colour, take_hi = colour;
    if constexpr (Keyed) {
      const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + k));
      const __m128i pairs = _mm_unpacklo_epi8(m, m);
      const __m128i zero = _mm_setzero_si128();
      take_lo = _mm_and_si128(colour, _mm_cmpeq_epi8(_mm_unpacklo_epi16(pairs, pairs), zero));
      take_hi = _mm_and_si128(colour, _mm_cmpeq_epi8(_mm_unpackhi_epi16(pairs, pairs), zero));
    }
    auto* d = reinterpret_cast<__m128i*>(dst + 4 * k);
    const auto* p = reinterpret_cast<const __m128i*>(src + 4 * k);
    __m128i s_lo = _mm_loadu_si128(p), s_hi = _mm_loadu_si128(p + 1);
    if constexpr (Invert) {
      const __m128i ones = _mm_set1_epi32(-1);
      s_lo = _mm_xor_si128(s_lo, ones);
      s_hi = _mm_xor_si128(s_hi, ones);
    }
    const __m128i d_lo = _mm_loadu_si128(d), d_hi = _mm_loadu_si128(d + 1);
    _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(take_lo, d_lo), _mm_and_si128(take_lo, s_lo)));
    _mm_storeu_si128(d + 1, _mm_or_si128(_mm_andnot_si128(take_hi, d_hi), _mm_and_si128(take_hi, s_hi)));
  }
#endif
  direct_pixels<Keyed, Invert>(dst, src, mask, k, n);
}

// One clone per combination, the loop inlined into each; the AVX2 clone
// widens the key test and the merge of the spare byte.
#define ORVA_DIRECT_ROW(name, keyed, invert)                                                                 \
  ORVA_AVX2_CLONES void name(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, BlendLevel) { \
    contiguous_direct<keyed, invert>(dst, src, mask, n);                                                     \
  }
ORVA_DIRECT_ROW(direct_row, false, false)
ORVA_DIRECT_ROW(direct_row_keyed, true, false)
ORVA_DIRECT_ROW(direct_row_inverted, false, true)
ORVA_DIRECT_ROW(direct_row_keyed_inverted, true, true)
#undef ORVA_DIRECT_ROW

#if defined(__x86_64__)
// The same rows on 256-bit vectors for processors with AVX2, written out
// rather than left to a clone: a group of eight pixels takes one widening
// load of its mask bytes (each to its pixel's 32 bits), one compare and one
// byte select between destination and source, a quarter of the
// instructions of the two-vector form above. The select keeps the spare
// byte and every masked pixel of the destination as they were.
template <bool Keyed, bool Invert>
__attribute__((target("avx2"), always_inline)) inline void direct_group_avx2(uint8_t* dst, const uint8_t* src,
                                                                             const uint8_t* mask, int32_t k) {
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  __m256i take = colour;
  if constexpr (Keyed) {
    const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + k)));
    take = _mm256_and_si256(colour, _mm256_cmpeq_epi32(m, _mm256_setzero_si256()));
  }
  auto* d = reinterpret_cast<__m256i*>(dst + 4 * k);
  __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * k));
  if constexpr (Invert) s = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
  _mm256_storeu_si256(d, _mm256_blendv_epi8(_mm256_loadu_si256(d), s, take));
}

template <bool Keyed, bool Invert>
__attribute__((target("avx2"))) void direct_row_avx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n,
                                                     BlendLevel) {
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) direct_group_avx2<Keyed, Invert>(dst, src, mask, k);
  direct_pixels<Keyed, Invert>(dst, src, mask, k, n);
}

// With AVX-512 (byte and 256-bit lane forms included) a group is sixteen
// pixels: their sixteen mask bytes tested at once give one bit per pixel, and
// a store that writes only the colour bytes of the pixels whose bit is set
// leaves the spare bytes and the masked pixels alone without reading the
// destination, so a group takes two loads and one store. A group's result
// depends only on the source, the mask and what the destination held before
// (rows do not overlap), so a group written twice writes the same bytes
// again: the last sixteen pixels of a row are one group. Having no
// destination load, that group does not wait on the store it overlaps.
// Alignment is not sought: aligning either side measured no faster. Rows
// shorter than a group take the AVX2 row, cheaper on them than limited
// (masked) loads. Unkeyed rows stay on the AVX2 row, which measured as fast
// on whole frames: without the mask there is little to save.
#define ORVA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

template <bool Keyed, bool Invert>
ORVA_AVX512 __attribute__((always_inline)) inline void direct_group_avx512(uint8_t* dst, const uint8_t* src,
                                                                           const uint8_t* mask, int32_t k) {
  __mmask16 take = 0xFFFF;
  if constexpr (Keyed) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + k));
    take = _mm_testn_epi8_mask(m, m);
  }
  __m512i s = _mm512_loadu_si512(src + 4 * k);
  if constexpr (Invert) s = _mm512_xor_si512(s, _mm512_set1_epi32(-1));
  // The colour bytes of the pixels to write, one bit per byte.
  const __m512i colour = _mm512_set1_epi32(static_cast<int>(PIXEL_COLOUR_MASK));
  const __mmask64 bytes = _mm512_test_epi8_mask(_mm512_maskz_mov_epi32(take, colour), colour);
  _mm512_mask_storeu_epi8(dst + 4 * k, bytes, s);
}

template <bool Keyed, bool Invert>
ORVA_AVX512 void direct_row_avx512(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, BlendLevel level) {
  if (n < 16) {
    direct_row_avx2<Keyed, Invert>(dst, src, mask, n, level);
    return;
  }
  int32_t k = 0;
  for (; k + 16 <= n; k += 16) direct_group_avx512<Keyed, Invert>(dst, src, mask, k);
  if (k < n) direct_group_avx512<Keyed, Invert>(dst, src, mask, n - 16);
}
#undef ORVA_AVX512

// Asked once: the answers do not change while the program runs.
const bool HAS_AVX2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const bool HAS_AVX512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512vl") != 0;
}();
#endif

// The blended rows see a pixel as two 16-bit halves, each holding two bytes
// (little-endian: the first half is the spare byte and red, the second green
// and blue). Both bytes of a half are mixed in the half itself, the low one
// as (x & 0xFF), the high one as (x >> 8), so that the vectoriser works on
// 16-bit lanes straight from memory with no unpacking: two products, the sum
// and the division (blend_sum_over_255) of each byte fit 16 bits.
static_assert(std::endian::native == std::endian::little, "pixel halves are read as little-endian words");

inline uint16_t load_pixel_half(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void store_pixel_half(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The low byte mixed with the weights lo_u (destination) and lo_v (source),
// the high byte with u and v.
inline uint16_t blend_half(uint16_t d, uint16_t s, uint16_t lo_u, uint16_t lo_v, uint16_t u, uint16_t v) {
  const auto lo = static_cast<uint16_t>((d & 0xFF) * lo_u + (s & 0xFF) * lo_v + 128);
  const auto hi = static_cast<uint16_t>((d >> 8) * u + (s >> 8) * v + 128);
  return static_cast<uint16_t>(blend_sum_over_255(lo) | blend_sum_over_255(hi) << 8);
}

// The same with a fixed source: lo_c and hi_c are the source's products plus
// 128.
inline uint16_t blend_half_fixed(uint16_t d, uint16_t lo_u, uint16_t lo_c, uint16_t u, uint16_t hi_c) {
  const auto lo = static_cast<uint16_t>((d & 0xFF) * lo_u + lo_c);
  const auto hi = static_cast<uint16_t>((d >> 8) * u + hi_c);
  return static_cast<uint16_t>(blend_sum_over_255(lo) | blend_sum_over_255(hi) << 8);
}

// The spare byte is mixed with the weights u + v and 255 - u - v, that is 255
// and 0: (d * 255 + 127) / 255 = d, it comes out as it was. They are written
// from the level rather than as constants so that the compiler cannot
// simplify that byte's arithmetic away, and keeps all four bytes alike in
// the same vector.
struct SpareWeights {
  uint16_t u, v;
  explicit SpareWeights(uint16_t level_u, uint16_t level_v)
      : u(static_cast<uint16_t>(level_u + level_v)), v(static_cast<uint16_t>(255 - level_u - level_v)) {}
};

template <bool Invert>
__attribute__((always_inline)) inline void blend_pixels(uint8_t* __restrict dst, const uint8_t* __restrict src,
                                                        int32_t n, uint16_t u, uint16_t v) {
  const SpareWeights spare(u, v);
  for (int32_t k = 0; k < n; ++k) {
    uint8_t* d = dst + ptrdiff_t(k) * BYTES_PER_PIXEL;
    const uint8_t* s = src + ptrdiff_t(k) * BYTES_PER_PIXEL;
    uint16_t s0 = load_pixel_half(s), s1 = load_pixel_half(s + 2);
    if constexpr (Invert) {
      s0 = static_cast<uint16_t>(~s0);
      s1 = static_cast<uint16_t>(~s1);
    }
    store_pixel_half(d, blend_half(load_pixel_half(d), s0, spare.u, spare.v, u, v));
    store_pixel_half(d + 2, blend_half(load_pixel_half(d + 2), s1, u, v, u, v));
  }
}

// Blending a byte with itself leaves it as it is: (d * u + d * v + 127) / 255
// = d. A keyed row therefore first fills a scratch row with the source's
// pixels, and the destination's own pixel where the mask is set, then blends
// that row in: the key test stays out of the blending loop, whose two bytes
// per 16-bit lane would not line up with one mask byte per pixel.
constexpr int32_t BLEND_CHUNK = 256;  // pixels

template <bool Keyed, bool Invert>
__attribute__((always_inline)) inline void blended_row_body(uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                                            int32_t n, uint16_t u, uint16_t v) {
  if constexpr (!Keyed) {
    blend_pixels<Invert>(dst, src, n, u, v);
  } else {
    alignas(32) uint8_t sources[BLEND_CHUNK * BYTES_PER_PIXEL];
    for (int32_t k0 = 0; k0 < n; k0 += BLEND_CHUNK) {
      const int32_t m = n - k0 < BLEND_CHUNK ? n - k0 : BLEND_CHUNK;
      uint8_t* d = dst + ptrdiff_t(k0) * BYTES_PER_PIXEL;
      const uint8_t* s = src + ptrdiff_t(k0) * BYTES_PER_PIXEL;
      for (int32_t k = 0; k < m; ++k) {
        const uint32_t dw = load_pixel_word(d + 4 * k);
        uint32_t sw = load_pixel_word(s + 4 * k);
        if constexpr (Invert) sw = ~sw;
        store_pixel_word(sources + 4 * k, mask[k0 + k] ? dw : sw);
      }
      blend_pixels<false>(d, sources, m, u, v);
    }
  }
}

// One clone per combination, the loops inlined into each: the AVX2 clone
// doubles the lanes of the blend, which is bound by arithmetic.
#define ORVA_BLENDED_ROW(name, keyed, invert)                                                                      \
  ORVA_AVX2_CLONES void name(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, BlendLevel level) { \
    blended_row_body<keyed, invert>(dst, src, mask, n, level.u, level.v);                                          \
  }
ORVA_BLENDED_ROW(blended_row, false, false)
ORVA_BLENDED_ROW(blended_row_keyed, true, false)
ORVA_BLENDED_ROW(blended_row_inverted, false, true)
ORVA_BLENDED_ROW(blended_row_keyed_inverted, true, true)
#undef ORVA_BLENDED_ROW

ORVA_AVX2_CLONES void blended_fill(uint8_t* dst, int32_t n, uint32_t colour, BlendLevel level) {
  const uint16_t u = level.u, v = level.v;
  const SpareWeights spare(u, v);
  const auto source_term = [&](uint8_t byte) { return static_cast<uint16_t>(byte * v + 128); };
  // The spare byte's source term: its weight is 0.
  const auto spare_c = static_cast<uint16_t>(128);
  const uint16_t red_c = source_term(colour_red(colour));
  const uint16_t green_c = source_term(colour_green(colour));
  const uint16_t blue_c = source_term(colour_blue(colour));
  for (int32_t k = 0; k < n; ++k) {
    uint8_t* d = dst + ptrdiff_t(k) * BYTES_PER_PIXEL;
    store_pixel_half(d, blend_half_fixed(load_pixel_half(d), spare.u, spare_c, u, red_c));
    store_pixel_half(d + 2, blend_half_fixed(load_pixel_half(d + 2), u, green_c, u, blue_c));
  }
}

template <bool Keyed, bool Invert, bool Blended>
void stepped(uint8_t* dst, ptrdiff_t dst_step, const uint8_t* src, ptrdiff_t src_step, const uint8_t* mask,
             ptrdiff_t mask_step, int32_t n, BlendLevel level) {
  for (int32_t k = 0; k < n; ++k) {
    bool skip = false;
    if constexpr (Keyed) skip = mask[k * mask_step] != 0;
    if (!skip) {
      uint8_t* d = dst + k * dst_step;
      const uint8_t* s = src + k * src_step;
      for (int c = PIXEL_RED; c <= PIXEL_BLUE; ++c) {
        uint8_t sv = s[c];
        if constexpr (Invert) sv = static_cast<uint8_t>(~sv);
        if constexpr (Blended) {
          d[c] = blend_lane(d[c], sv, level.u, level.v);
        } else {
          d[c] = sv;
        }
      }
    }
  }
}

#if defined(__x86_64__)
// The vector versions of the unblended rows, [keyed][invert] and [invert].
constexpr ContiguousRow DIRECT_AVX2[2][2] = {{direct_row_avx2<false, false>, direct_row_avx2<false, true>},
                                             {direct_row_avx2<true, false>, direct_row_avx2<true, true>}};
constexpr ContiguousRow KEYED_AVX512[2] = {direct_row_avx512<true, false>, direct_row_avx512<true, true>};
#endif

}  // namespace

ContiguousRow contiguous_row_for(bool keyed, bool invert, bool blended) {
#if defined(__x86_64__)
  if (!blended && keyed && HAS_AVX512) return KEYED_AVX512[invert];
  if (!blended && HAS_AVX2) return DIRECT_AVX2[keyed][invert];
#endif
  static constexpr ContiguousRow table[2][2][2] = {
      {{direct_row, blended_row}, {direct_row_inverted, blended_row_inverted}},
      {{direct_row_keyed, blended_row_keyed}, {direct_row_keyed_inverted, blended_row_keyed_inverted}}};
  return table[keyed][invert][blended];
}

std::vector<ContiguousRow> direct_row_versions(bool keyed, bool invert) {
  static constexpr ContiguousRow portable[2][2] = {{direct_row, direct_row_inverted},
                                                   {direct_row_keyed, direct_row_keyed_inverted}};
  std::vector<ContiguousRow> versions{portable[keyed][invert]};
#if defined(__x86_64__)
  if (HAS_AVX2) versions.push_back(DIRECT_AVX2[keyed][invert]);
  if (keyed && HAS_AVX512) versions.push_back(KEYED_AVX512[invert]);
#endif
  return versions;
}

SteppedRow stepped_row_for(bool keyed, bool invert, bool blended) {
  static constexpr SteppedRow table[2][2][2] = {{{stepped<false, false, false>, stepped<false, false, true>},
                                                 {stepped<false, true, false>, stepped<false, true, true>}},
                                                {{stepped<true, false, false>, stepped<true, false, true>},
                                                 {stepped<true, true, false>, stepped<true, true, true>}}};
  return table[keyed][invert][blended];
}

void blend_fill_row(uint8_t* dst, int32_t n, uint32_t colour, BlendLevel level) { blended_fill(dst, n, colour, level); }

}  // namespace orva
