#include "graphics/blit_rows.h"

#include "graphics/pixel_write.h"

namespace orva {

namespace {

// Exact x / 255 for 0 <= x <= 65152 (the largest blend sum), in 16-bit
// arithmetic that vectorises.
inline uint16_t divide_by_255(uint16_t x) {
  return static_cast<uint16_t>((x + 1 + (x >> 8)) >> 8);
}

inline uint8_t blend_lane(uint8_t d, uint8_t s, uint16_t u, uint16_t v) {
  return static_cast<uint8_t>(divide_by_255(static_cast<uint16_t>(d * u + s * v + 127)));
}

template <bool Keyed, bool Invert>
void contiguous_direct(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, BlendLevel) {
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t d = load_pixel_word(dst + 4 * k);
    uint32_t s = load_pixel_word(src + 4 * k);
    if constexpr (Invert) s = ~s;
    uint32_t out = (d & PIXEL_SPARE_MASK) | (s & PIXEL_COLOUR_MASK);
    if constexpr (Keyed) out = mask[k] ? d : out;
    store_pixel_word(dst + 4 * k, out);
  }
}

// Blends all four bytes of each pixel into a scratch row (one simple byte
// loop the vectoriser turns into 16-bit lanes), then merges the colour bytes
// back, keeping the spare byte and skipping masked pixels.
template <bool Keyed, bool Invert>
void contiguous_blended(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, BlendLevel level) {
  constexpr int32_t CHUNK = 64;
  alignas(16) uint8_t mixed[CHUNK * BYTES_PER_PIXEL];
  const uint16_t u = level.u, v = level.v;
  for (int32_t k0 = 0; k0 < n; k0 += CHUNK) {
    const int32_t m = n - k0 < CHUNK ? n - k0 : CHUNK;
    uint8_t* d = dst + ptrdiff_t(k0) * BYTES_PER_PIXEL;
    const uint8_t* s = src + ptrdiff_t(k0) * BYTES_PER_PIXEL;
    for (int32_t i = 0; i < m * int32_t(BYTES_PER_PIXEL); ++i) {
      uint8_t sv = s[i];
      if constexpr (Invert) sv = static_cast<uint8_t>(~sv);
      mixed[i] = blend_lane(d[i], sv, u, v);
    }
    for (int32_t k = 0; k < m; ++k) {
      const uint32_t dw = load_pixel_word(d + 4 * k);
      uint32_t out = (dw & PIXEL_SPARE_MASK) | (load_pixel_word(mixed + 4 * k) & PIXEL_COLOUR_MASK);
      if constexpr (Keyed) out = mask[k0 + k] ? dw : out;
      store_pixel_word(d + 4 * k, out);
    }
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

}  // namespace

ContiguousRow contiguous_row_for(bool keyed, bool invert, bool blended) {
  static constexpr ContiguousRow table[2][2][2] = {
      {{contiguous_direct<false, false>, contiguous_blended<false, false>},
       {contiguous_direct<false, true>, contiguous_blended<false, true>}},
      {{contiguous_direct<true, false>, contiguous_blended<true, false>},
       {contiguous_direct<true, true>, contiguous_blended<true, true>}}};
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
