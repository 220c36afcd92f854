// State of the graphics subsystem: the bitmap table, the dirty rectangle of
// the screen, the drawing settings that persist across events, and the facts
// of the shell that drawing needs (copied in by the shell when it learns
// them, so that drawing never reads the shell).
#pragma once

#include <atomic>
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
  // Set once the window is shown: from then on drawing into the screen is
  // reported in `dirty`. Read by the VM thread, written by the main thread.
  std::atomic<bool> launched{false};
  // The largest display's size, which the screen bitmap is allocated at.
  std::atomic<int32_t> largest_display_width{0};
  std::atomic<int32_t> largest_display_height{0};
};

// Widens the dirty rectangle once the shell has launched; before that,
// drawing into the screen is not reported.
void dirty_rect_add(GraphicsState& graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
ScreenRect dirty_rect_take(GraphicsState& graphics);

// Re-creates the screen bitmap at the largest display size.
void screen_bitmap_create(GraphicsState& graphics);

}  // namespace orva
