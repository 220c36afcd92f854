// The row loops of the straight copy, one per combination of keyed, inverted
// and blended, so that no pixel loop tests the mode. A row copies `n` pixels
// from `src` to `dst` (and reads `n` key-mask bytes at `mask` in keyed mode);
// the spare byte of the destination is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/blend_level.h"

namespace orva {

// Rows whose pixels lie next to each other in memory, both running the same
// way. Pixel k is at dst + 4k, src + 4k, mask + k. The blended loops work on
// groups of pixels, so the rows must not overlap.
using ContiguousRow = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n,
                               BlendLevel level);

// Rows with arbitrary steps (rotated or mirrored bitmaps, or a copy within
// one bitmap): pixel k is at dst + k * dst_step, src + k * src_step,
// mask + k * mask_step, copied strictly one pixel after the other.
using SteppedRow = void (*)(uint8_t* dst, ptrdiff_t dst_step, const uint8_t* src, ptrdiff_t src_step,
                            const uint8_t* mask, ptrdiff_t mask_step, int32_t n, BlendLevel level);

ContiguousRow contiguous_row_for(bool keyed, bool invert, bool blended);
SteppedRow stepped_row_for(bool keyed, bool invert, bool blended);

}  // namespace orva
