// The geometric drawing operations: pixels, patterned lines and polylines,
// filled and framed rectangles, filled and outlined ellipses. They draw into
// one bitmap view in its logical coordinates and inside its clip rectangle;
// every colour byte goes through the blend level, and drawing into the screen
// reports the rectangle touched.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/bitmap.h"

namespace orva {

struct GraphicsState;

void set_pixel(GraphicsState& graphics, const DrawTarget& target, int32_t x, int32_t y, uint32_t colour);
// The colour at (x, y), or nothing outside the logical size (the clip does
// not apply).
std::optional<uint32_t> get_pixel(const DrawTarget& target, int32_t x, int32_t y);

// Both end points included. Uses and advances the line pattern, one bit per
// pixel inside the clip.
void draw_line(GraphicsState& graphics, const DrawTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t colour);
// `points` holds `count` little-endian (x, y) pairs of signed 16-bit values;
// `points_size` is the number of bytes readable there: points past it are
// not read.
void draw_polyline(GraphicsState& graphics, const DrawTarget& target, uint32_t count, const uint8_t* points,
                   uint64_t points_size, uint32_t colour);
// The number of lines such a polyline draws.
uint64_t polyline_segments(uint32_t count, const uint8_t* points, uint64_t points_size);
// Replaces the line pattern and returns the previous one.
uint32_t set_line_pattern(GraphicsState& graphics, uint32_t pattern);

// x2 and y2 exclusive, corners in any order; fill and frame may be
// COLOUR_NONE.
void fill_rect(GraphicsState& graphics, const DrawTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t fill, uint32_t frame);

// Bounding box with x2 and y2 exclusive, corners in any order; fill may be
// COLOUR_NONE, and an outline of COLOUR_NONE takes the fill colour.
void draw_ellipse(GraphicsState& graphics, const DrawTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t fill, uint32_t outline);

}  // namespace orva
