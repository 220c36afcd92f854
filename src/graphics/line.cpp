// Patterned lines and polylines. The pattern's top bit decides whether the
// next line pixel inside the clip is drawn; the pattern then rotates left by
// one, so dashes run on from line to line. Pixels outside the clip neither
// draw nor use a bit.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"

namespace orva {

namespace {

struct PatternPen {
  uint32_t pattern;
  uint8_t red, green, blue;
  BlendLevel level;

  // One pixel inside the clip.
  void step(uint8_t* p) {
    const bool draw = (pattern & 0x80000000u) != 0;
    pattern = (pattern << 1) | (draw ? 1u : 0u);
    if (draw) blend_rgb(p, red, green, blue, level);
  }
};

// Visits positions `first` ... `last` along one axis at fixed `across`,
// already clipped, in the direction from first to last.
void straight_run(const DrawTarget& t, PatternPen& pen, bool vertical, int32_t across, int32_t first, int32_t last) {
  const int32_t dir = last >= first ? 1 : -1;
  const ptrdiff_t along_step = (vertical ? t.ystep : t.xstep) * dir;
  uint8_t* p = vertical ? t.pixel(across, first) : t.pixel(first, across);
  const int32_t n = std::abs(last - first) + 1;
  for (int32_t i = 0; i < n; ++i) {
    pen.step(p);
    if (i + 1 < n) p += along_step;
  }
}

// The clipped extent of a run from a to b inside [lo, hi); false when none
// of it is inside. A clip set with a negative size has hi below lo: nothing
// is inside it.
bool clip_run(int32_t a, int32_t b, int32_t lo, int32_t hi, int32_t& first, int32_t& last) {
  if (hi <= lo) return false;
  if (b > a) {
    if (a >= hi || b < lo) return false;
    first = std::max(a, lo);
    last = std::min(b, hi - 1);
  } else {
    if (b >= hi || a < lo) return false;
    first = std::min(a, hi - 1);
    last = std::max(b, lo);
  }
  return true;
}

void bresenham(const DrawTarget& t, PatternPen& pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t sx = x2 > x1 ? 1 : -1;
  const int32_t sy = y2 > y1 ? 1 : -1;
  const int64_t dx = std::abs(int64_t{x2} - x1);
  const int64_t dy = std::abs(int64_t{y2} - y1);
  int32_t x = x1, y = y1;
  if (dx < dy) {
    int64_t e = 2 * dx - dy;
    for (int64_t i = 0; i <= dy; ++i) {
      if (t.in_clip(x, y)) pen.step(t.pixel(x, y));
      if (e > 0) {
        x += sx;
        e += 2 * (dx - dy);
      } else {
        e += 2 * dx;
      }
      y += sy;
    }
  } else {
    int64_t e = 2 * dy - dx;
    for (int64_t i = 0; i <= dx; ++i) {
      if (t.in_clip(x, y)) pen.step(t.pixel(x, y));
      if (e > 0) {
        y += sy;
        e += 2 * (dy - dx);
      } else {
        e += 2 * dy;
      }
      x += sx;
    }
  }
}

}  // namespace

void draw_line(GraphicsState& g, const DrawTarget& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (x1 == x2 && y1 == y2) {
    set_pixel(g, t, x1, y1, colour);
    return;
  }
  PatternPen pen{g.line_pattern, colour_red(colour), colour_green(colour), colour_blue(colour), g.blend};
  // The touched box, max exclusive; empty when nothing was visited.
  int32_t bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  int32_t first = 0, last = 0;
  if (x1 == x2) {
    if (x1 < t.clip_left || x1 >= t.clip_right) return;
    if (!clip_run(y1, y2, t.clip_top, t.clip_bottom, first, last)) return;
    straight_run(t, pen, true, x1, first, last);
    bx1 = x1, bx2 = x1 + 1, by1 = std::min(first, last), by2 = std::max(first, last) + 1;
  } else if (y1 == y2) {
    if (y1 < t.clip_top || y1 >= t.clip_bottom) return;
    if (!clip_run(x1, x2, t.clip_left, t.clip_right, first, last)) return;
    straight_run(t, pen, false, y1, first, last);
    by1 = y1, by2 = y1 + 1, bx1 = std::min(first, last), bx2 = std::max(first, last) + 1;
  } else {
    bresenham(t, pen, x1, y1, x2, y2);
    // The line's box, cut to the clip: no pixel outside both was drawn.
    bx1 = std::max(std::min(x1, x2), t.clip_left);
    by1 = std::max(std::min(y1, y2), t.clip_top);
    bx2 = std::min(std::max(x1, x2) + 1, t.clip_right);
    by2 = std::min(std::max(y1, y2) + 1, t.clip_bottom);
  }
  g.line_pattern = pen.pattern;
  if (t.is_screen() && bx1 < bx2 && by1 < by2) dirty_rect_add(g, bx1, by1, bx2, by2);
}

uint64_t polyline_segments(uint32_t count, const uint8_t* points, uint64_t points_size) {
  if (!points) return 0;
  const uint64_t n = std::min<uint64_t>(count, points_size / 4);
  return n < 2 ? 0 : n - 1;
}

void draw_polyline(GraphicsState& g, const DrawTarget& t, uint32_t count, const uint8_t* points, uint64_t points_size,
                   uint32_t colour) {
  const uint64_t segments = polyline_segments(count, points, points_size);
  auto point = [&](uint64_t i, int32_t& x, int32_t& y) {
    int16_t xy[2];
    std::memcpy(xy, points + i * 4, 4);
    x = xy[0];
    y = xy[1];
  };
  for (uint64_t i = 0; i < segments; ++i) {
    int32_t xa, ya, xb, yb;
    point(i, xa, ya);
    point(i + 1, xb, yb);
    draw_line(g, t, xa, ya, xb, yb, colour);
  }
}

uint32_t set_line_pattern(GraphicsState& g, uint32_t pattern) {
  const uint32_t previous = g.line_pattern;
  g.line_pattern = pattern;
  return previous;
}

}  // namespace orva
