// State of the graphics subsystem: the bitmap table, the dirty rectangle of
// the screen and the drawing settings that persist across events.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/blend_level.h"
#include "graphics/dirty_rect.h"

namespace orva {

inline constexpr uint32_t LINE_PATTERN_SOLID = 0xFFFFFFFF;

struct GraphicsState {
  BitmapTable bitmaps;
  BlendLevel blend;
  // Decides, one bit per line pixel inside the clip, whether the pixel is
  // drawn; rotates left as lines are drawn so dashes run on across calls.
  uint32_t line_pattern = LINE_PATTERN_SOLID;
  DirtyRect dirty;
};

}  // namespace orva
