// Copying rectangles between bitmaps: the straight copy in its four modes
// (plain, keyed, inverted, keyed and inverted), the pixel-repeating scaled
// copy, and the key mask that marks a source's transparent colours.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"

namespace orva {

struct GraphicsState;

// Copies w x h pixels from (sx, sy) of `src` to (dx, dy) of `dst`, clipped to
// both clip rectangles. Keyed mode skips source pixels whose mask byte is
// non-zero (a source without a mask copies everything); invert mode writes
// 255 minus each colour byte.
void blit(GraphicsState& graphics, const DrawTarget& dst, int32_t dx, int32_t dy, const DrawSource& src,
          int32_t sx, int32_t sy, int32_t w, int32_t h, bool keyed, bool invert);

// Scales the sw x sh source rectangle to dw x dh by repeating or dropping
// source columns and rows. Destination pixels whose source position lies
// outside the source bitmap are left alone. Equal sizes make the straight
// copy.
void stretch_blit(GraphicsState& graphics, const DrawTarget& dst, int32_t dx, int32_t dy, int32_t dw,
                  int32_t dh, const DrawSource& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed);
// False when such a scaled copy touches neither bitmap: a size is 0, or the
// sizes differ and one is negative.
bool stretch_blit_reads(int32_t dw, int32_t dh, int32_t sw, int32_t sh);

// Marks every pixel whose colour equals key1 or key2 (0x00BBGGRR) as
// transparent, allocating the mask when the bitmap has none.
void bitmap_build_mask(Bitmap& bitmap, uint32_t key1, uint32_t key2);

}  // namespace orva
