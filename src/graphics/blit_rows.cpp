#include "graphics/blit_rows.h"

#include "graphics/pixel_write.h"

// The row loops have an AVX2 clone chosen at load time through an ifunc
// resolver. Under ThreadSanitizer the resolver would run during relocation,
// before the sanitizer's runtime is up, and crash: such builds get the plain
// version only.
#if defined(__SANITIZE_THREAD__)
#define ORVA_ROW_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVA_ROW_CLONES
#endif
#endif
#ifndef ORVA_ROW_CLONES
#define ORVA_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#endif

namespace orva {

namespace {

// x / 255 for a 16-bit x: the vectoriser turns the division by a constant
// into a high multiply on 16-bit lanes.
inline uint16_t divide_by_255(uint16_t x) { return static_cast<uint16_t>(x / 255); }

inline uint8_t blend_lane(uint8_t d, uint8_t s, uint16_t u, uint16_t v) {
  return static_cast<uint8_t>(divide_by_255(static_cast<uint16_t>(d * u + s * v + 127)));
}

template <bool Keyed, bool Invert>
__attribute__((always_inline)) inline void contiguous_direct(uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                                            int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t d = load_pixel_word(dst + 4 * k);
    uint32_t s = load_pixel_word(src + 4 * k);
    if constexpr (Invert) s = ~s;
    uint32_t out = (d & PIXEL_SPARE_MASK) | (s & PIXEL_COLOUR_MASK);
    if constexpr (Keyed) out = mask[k] ? d : out;
    store_pixel_word(dst + 4 * k, out);
  }
}

// One clone per combination, the loop inlined into each; the AVX2 clone
// widens the key test and the merge of the spare byte.
#define ORVA_DIRECT_ROW(name, keyed, invert)                                                       \
  ORVA_ROW_CLONES void name(uint8_t* dst, const uint8_t* src,  \
                                                              const uint8_t* mask, int32_t n,     \
                                                              BlendLevel) {                       \
    contiguous_direct<keyed, invert>(dst, src, mask, n);                                          \
  }
ORVA_DIRECT_ROW(direct_row, false, false)
ORVA_DIRECT_ROW(direct_row_keyed, true, false)
ORVA_DIRECT_ROW(direct_row_inverted, false, true)
ORVA_DIRECT_ROW(direct_row_keyed_inverted, true, true)
#undef ORVA_DIRECT_ROW

// Blending a byte with itself leaves it as it is: (d * u + d * v + 127) / 255
// = d. A blended row therefore first fills a scratch row with the source's
// colour bytes and the destination's own spare byte (and the whole
// destination pixel where the mask is set), then blends all four bytes of
// every pixel in one plain byte loop that the vectoriser packs into 16-bit
// lanes.
constexpr int32_t BLEND_CHUNK = 256;  // pixels

inline void blend_bytes_into(uint8_t* d, const uint8_t* s, int32_t count, uint16_t u, uint16_t v) {
  for (int32_t i = 0; i < count; ++i) d[i] = blend_lane(d[i], s[i], u, v);
}

template <bool Keyed, bool Invert>
__attribute__((always_inline)) inline void blended_row_body(uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                                           int32_t n, uint16_t u, uint16_t v) {
  alignas(32) uint8_t sources[BLEND_CHUNK * BYTES_PER_PIXEL];
  for (int32_t k0 = 0; k0 < n; k0 += BLEND_CHUNK) {
    const int32_t m = n - k0 < BLEND_CHUNK ? n - k0 : BLEND_CHUNK;
    uint8_t* d = dst + ptrdiff_t(k0) * BYTES_PER_PIXEL;
    const uint8_t* s = src + ptrdiff_t(k0) * BYTES_PER_PIXEL;
    for (int32_t k = 0; k < m; ++k) {
      const uint32_t dw = load_pixel_word(d + 4 * k);
      uint32_t sw = load_pixel_word(s + 4 * k);
      if constexpr (Invert) sw = ~sw;
      uint32_t w = (dw & PIXEL_SPARE_MASK) | (sw & PIXEL_COLOUR_MASK);
      if constexpr (Keyed) w = mask[k0 + k] ? dw : w;
      store_pixel_word(sources + 4 * k, w);
    }
    blend_bytes_into(d, sources, m * int32_t(BYTES_PER_PIXEL), u, v);
  }
}

// One clone per combination, the loops inlined into each: the AVX2 clone
// doubles the lanes of the blend, which is bound by arithmetic.
#define ORVA_BLENDED_ROW(name, keyed, invert)                                                     \
  ORVA_ROW_CLONES void name(uint8_t* dst, const uint8_t* src, \
                                                              const uint8_t* mask, int32_t n,    \
                                                              BlendLevel level) {                \
    blended_row_body<keyed, invert>(dst, src, mask, n, level.u, level.v);                        \
  }
ORVA_BLENDED_ROW(blended_row, false, false)
ORVA_BLENDED_ROW(blended_row_keyed, true, false)
ORVA_BLENDED_ROW(blended_row_inverted, false, true)
ORVA_BLENDED_ROW(blended_row_keyed_inverted, true, true)
#undef ORVA_BLENDED_ROW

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

}  // namespace

ContiguousRow contiguous_row_for(bool keyed, bool invert, bool blended) {
  static constexpr ContiguousRow table[2][2][2] = {
      {{direct_row, blended_row},
       {direct_row_inverted, blended_row_inverted}},
      {{direct_row_keyed, blended_row_keyed},
       {direct_row_keyed_inverted, blended_row_keyed_inverted}}};
  return table[keyed][invert][blended];
}

SteppedRow stepped_row_for(bool keyed, bool invert, bool blended) {
  static constexpr SteppedRow table[2][2][2] = {
      {{stepped<false, false, false>, stepped<false, false, true>},
       {stepped<false, true, false>, stepped<false, true, true>}},
      {{stepped<true, false, false>, stepped<true, false, true>},
       {stepped<true, true, false>, stepped<true, true, true>}}};
  return table[keyed][invert][blended];
}

}  // namespace orva
