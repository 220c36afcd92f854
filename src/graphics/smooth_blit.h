// The filtered scaled copy: shrinking averages every source pixel under a
// destination pixel by its exact fractional coverage; enlarging mixes the at
// most 2 x 2 source pixels a destination pixel overlaps. In keyed mode
// transparent source pixels are never copied and decide, by their share,
// whether an edge pixel is drawn at all.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"

namespace orva {

// The grey kept free for use as a key colour: any pixel this copy writes as
// (129, 129, 129) becomes (128, 128, 128).
inline constexpr uint8_t RESERVED_GREY = 129;

// Scales the sw x sh source rectangle at (sx, sy) to dw x dh at (dx, dy).
// Source pixels outside the source bitmap read as opaque black.
void smooth_blit(GraphicsState& graphics, const DrawTarget& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 const DrawSource& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed);

// How a copy of sw x sh to dw x dh runs.
enum class SmoothCopy : uint8_t {
  Nothing,   // a size below 1: neither bitmap is touched
  Straight,  // the same size: the straight copy
  Filtered,  // one filtered pass
  TwoPass,   // one axis grows while the other shrinks: the source is scaled
             // into a temporary bitmap of temp_width x temp_height, which is
             // then scaled to the destination
};
struct SmoothPlan {
  SmoothCopy copy;
  int32_t temp_width = 0, temp_height = 0;
};
SmoothPlan plan_smooth_blit(int32_t dw, int32_t dh, int32_t sw, int32_t sh);

// Runs a two-pass copy: makes the temporary bitmap, hands its view to
// `first` (which scales the source into it), then to `second` (which scales
// it to the destination), and frees it. Nothing runs when the bitmap table
// has no room for it.
template <typename First, typename Second>
void smooth_two_pass(GraphicsState& graphics, const SmoothPlan& plan, First&& first, Second&& second) {
  const uint32_t temp = bitmap_create(graphics.bitmaps, plan.temp_width, plan.temp_height);
  if (temp == BITMAP_TABLE_FULL) return;
  DrawSource view;
  source_view(graphics.bitmaps.slots[temp], temp, view);
  first(static_cast<const DrawSource&>(view));
  second(static_cast<const DrawSource&>(view));
  bitmap_free(graphics.bitmaps, temp);
}

}  // namespace orva
