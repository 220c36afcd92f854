// Copying rectangles between bitmaps: the straight copy in its four modes
// (plain, keyed, inverted, keyed and inverted), the pixel-repeating scaled
// copy, and the key mask that marks a source's transparent colours.
#pragma once

#include <cstdint>

namespace orva {

struct Runtime;

// Copies w x h pixels from (sx, sy) of `src` to (dx, dy) of `dst`, clipped to
// both clip rectangles. Keyed mode skips source pixels whose mask byte is
// non-zero (a source without a mask copies everything); invert mode writes
// 255 minus each colour byte.
void blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, uint32_t src, int32_t sx, int32_t sy,
          int32_t w, int32_t h, bool keyed, bool invert);

// Scales the sw x sh source rectangle to dw x dh by repeating or dropping
// source columns and rows. Destination pixels whose source position lies
// outside the source bitmap are left alone.
void stretch_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src,
                  int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed);

// Marks every pixel whose colour equals key1 or key2 (0x00BBGGRR) as
// transparent, allocating the mask when the bitmap has none.
void bitmap_build_mask(Runtime& rt, uint32_t handle, uint32_t key1, uint32_t key2);

}  // namespace orva
