// The filtered scaled copy: shrinking averages every source pixel under a
// destination pixel by its exact fractional coverage; enlarging mixes the at
// most 2 x 2 source pixels a destination pixel overlaps. In keyed mode
// transparent source pixels are never copied and decide, by their share,
// whether an edge pixel is drawn at all.
#pragma once

#include <cstdint>

namespace orva {

struct Runtime;

// The grey kept free for use as a key colour: any pixel this copy writes as
// (129, 129, 129) becomes (128, 128, 128).
inline constexpr uint8_t RESERVED_GREY = 129;

// Scales the sw x sh source rectangle at (sx, sy) to dw x dh at (dx, dy).
// Source pixels outside the source bitmap read as opaque black.
void smooth_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed);

}  // namespace orva
