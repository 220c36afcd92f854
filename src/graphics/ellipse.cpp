// Filled and outlined ellipses by an integer midpoint walk from the top and
// bottom centre outwards. The walk keeps two decision values: U says whether
// to widen the current rows, W whether to move to the next pair of rows. The
// fill runs between the outline pixels of each row and never covers them.
#include <algorithm>

#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"
#include "graphics/span_fill.h"

namespace orva {

namespace {

// Boxes wider or taller than this are not drawn: the decision values would
// leave 64 bits. Service arguments never come near it.
constexpr int64_t MAX_ELLIPSE_EXTENT = int64_t{1} << 20;

}  // namespace

void draw_ellipse(GraphicsState& g, const DrawTarget& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
                  uint32_t outline) {
  if (outline == COLOUR_NONE) outline = fill;
  if (x1 == x2 || y1 == y2) {
    draw_line(g, t, x1, y1, x2, y2, outline);
    return;
  }
  const int32_t minx = std::min(x1, x2), maxx = std::max(x1, x2);
  const int32_t miny = std::min(y1, y2), maxy = std::max(y1, y2);
  const int64_t dx = int64_t{maxx} - minx, dy = int64_t{maxy} - miny;
  if (dx > MAX_ELLIPSE_EXTENT || dy > MAX_ELLIPSE_EXTENT) return;

  const BlendLevel level = g.blend;
  const bool filled = fill != COLOUR_NONE;
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= t.clip_left && x < t.clip_right && y >= t.clip_top && y < t.clip_bottom) {
      blend_colour(t.pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)), outline, level);
    }
  };
  auto fill_row = [&](int64_t from, int64_t to, int64_t y) {
    fill_span(t, static_cast<int32_t>(from), static_cast<int32_t>(to), static_cast<int32_t>(y), fill, level);
  };

  const int64_t ex = dx % 2 == 0 ? 1 : 0;
  const int64_t ey = dy % 2 == 0 ? 1 : 0;
  int64_t L = minx + (dx - ex) / 2;
  int64_t R = L + ex;
  int64_t j = miny;
  int64_t end = miny + dy - 1;
  const int64_t t_rows = (dy - ey) / 2;
  const int64_t a2 = dx % 2 == 1 ? dx - 1 : dx - 2;
  const int64_t b2 = dy % 2 == 1 ? dy - 1 : dy - 2;
  const int64_t KA = a2 * a2, KB = b2 * b2;
  int64_t U = KA / 4 + KB / 2 - t_rows * (KA / 2);
  int64_t W = KB / 4 + KA / 2 - t_rows * KA;
  int64_t T = t_rows * KA;
  int64_t E = 0;

  plot(L, j);
  if (ex == 1) plot(R, j);
  if (j != end) {
    plot(L, end);
    if (ex == 1) plot(R, end);
  }
  do {
    if (U < 0) {
      U += 3 * KB / 2 + E;
      E += KB;
      W += E;
      L -= 1;
      R += 1;
    } else if (W < 0) {
      U += E + 3 * KB / 2 + KA - T;
      E += KB;
      W += 3 * KA / 2 - T + E;
      T -= KA;
      j += 1;
      const int64_t new_bottom = end - 1;
      if (filled) {
        fill_row(L, R, j);
        if (j != new_bottom) fill_row(L, R, new_bottom);
      }
      L -= 1;
      R += 1;
      end = new_bottom;
    } else {
      W += 3 * KA / 2 - T;
      U -= T - KA;
      T -= KA;
      j += 1;
      const int64_t new_bottom = end - 1;
      if (filled && j < end) {
        fill_row(L + 1, R - 1, j);
        if (j != new_bottom) fill_row(L + 1, R - 1, new_bottom);
      }
      end = new_bottom;
    }
    if (end >= j) {
      plot(L, j);
      if (L != R) plot(R, j);
      if (end > j) {
        plot(L, end);
        if (L != R) plot(R, end);
      }
    }
  } while (end > j);

  if (t.is_screen()) dirty_rect_add(g, minx, miny, maxx + 1, maxy + 1);
}

}  // namespace orva
