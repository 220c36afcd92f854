// The row loops of the straight copy, one per combination of keyed, inverted
// and blended, so that no pixel loop tests the mode. A row copies `n` pixels
// from `src` to `dst` (and reads `n` key-mask bytes at `mask` in keyed mode);
// the spare byte of the destination is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/blend_level.h"

namespace orva {

// Rows whose pixels lie next to each other in memory, both running the same
// way. Pixel k is at dst + 4k, src + 4k, mask + k. The loops work on groups
// of pixels (the direct ones may write a pixel twice, with the same bytes),
// so the rows must not overlap.
using ContiguousRow = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, BlendLevel level);

// Rows with arbitrary steps (rotated or mirrored bitmaps, or a copy within
// one bitmap): pixel k is at dst + k * dst_step, src + k * src_step,
// mask + k * mask_step, copied strictly one pixel after the other.
using SteppedRow = void (*)(uint8_t* dst, ptrdiff_t dst_step, const uint8_t* src, ptrdiff_t src_step,
                            const uint8_t* mask, ptrdiff_t mask_step, int32_t n, BlendLevel level);

ContiguousRow contiguous_row_for(bool keyed, bool invert, bool blended);

// Every version of the unblended contiguous row that this processor can run
// (the portable one and those for wider vector units), among which
// contiguous_row_for picks the fastest; tests hold each to the same result.
std::vector<ContiguousRow> direct_row_versions(bool keyed, bool invert);
SteppedRow stepped_row_for(bool keyed, bool invert, bool blended);

// Blends the `n` pixels at dst (pixel k at dst + 4k) with the colour bytes of
// `colour` (a colour value); the spare byte of the destination is kept.
void blend_fill_row(uint8_t* dst, int32_t n, uint32_t colour, BlendLevel level);

// The division of the blended rows. For a sum t = dst * u + src * v + 127 of
// a blend (u + v = 255, so t is at most 65152), t / 255 is the high half of
// the 16-bit product (t + 1) * 257: the rows add 128 instead of 127 and take
// that half, which vector units compute on 16-bit lanes.
inline uint16_t blend_sum_over_255(uint16_t sum_plus_one) {
  return static_cast<uint16_t>((uint32_t{sum_plus_one} * 257) >> 16);
}

}  // namespace orva
