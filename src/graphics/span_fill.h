// Filling a run of pixels of one logical row with a colour, clipped to the
// target's clip rectangle, blended or direct by the blend level.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"

namespace orva {

// Columns x_first ... x_last (inclusive) of row y.
void fill_span(const DrawTarget& t, int32_t x_first, int32_t x_last, int32_t y, uint32_t colour, BlendLevel level);

// Columns left ... right - 1 of rows top ... bottom - 1, already clipped by
// the caller.
void fill_clipped_area(const DrawTarget& t, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                       BlendLevel level);

}  // namespace orva
