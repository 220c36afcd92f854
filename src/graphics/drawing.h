// The geometric drawing operations: pixels, patterned lines and polylines,
// filled and framed rectangles, filled and outlined ellipses. They draw into
// one bitmap in its logical coordinates and inside its clip rectangle; every
// colour byte goes through the blend level, and drawing into the screen
// reports the rectangle touched. Handles that name no bitmap are ignored.
#pragma once

#include <cstdint>
#include <optional>

namespace orva {

struct Runtime;

void set_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y, uint32_t colour);
// The colour at (x, y), or nothing outside the logical size (the clip does
// not apply).
std::optional<uint32_t> get_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y);

// Both end points included. Uses and advances the line pattern, one bit per
// pixel inside the clip.
void draw_line(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t colour);
// `points` holds `count` little-endian (x, y) pairs of signed 16-bit values;
// `points_size` is the number of bytes readable there: points past it are
// not read.
void draw_polyline(Runtime& rt, uint32_t handle, uint32_t count, const uint8_t* points,
                   uint64_t points_size, uint32_t colour);
// Replaces the line pattern and returns the previous one.
uint32_t set_line_pattern(Runtime& rt, uint32_t pattern);

// x2 and y2 exclusive, corners in any order; fill and frame may be
// COLOUR_NONE.
void fill_rect(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               uint32_t fill, uint32_t frame);

// Bounding box with x2 and y2 exclusive, corners in any order; fill may be
// COLOUR_NONE, and an outline of COLOUR_NONE takes the fill colour.
void draw_ellipse(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t fill, uint32_t outline);

}  // namespace orva
