/*
 * Integer conversions between SDL's window placements and the runtime's frames, plus the fitting
 * of both to a display. Nothing here calls SDL or keeps state, so each result depends on the
 * arguments alone.
 */
#include "platform/window/sdl/sdl_platform_geometry.h"

#include <algorithm>

namespace orva {

namespace {

// Division rounding toward minus infinity, so positions left of or above
// the main display keep their distance.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

WindowFrame frame_from_sdl(const SdlWindowPlacement& p, int main_height, int scale) {
  // A scale below 1 counts as 1, which also keeps the divisions below away from zero.
  scale = std::max(1, scale);
  const int frame_left = p.x - p.left;
  const int frame_top = p.y - p.top;
  const int frame_width = p.width + p.left + p.right;
  const int frame_height = p.height + p.top + p.bottom;
  // Flips the y axis: with main_height 1000, frame_top 100 and frame_height 510, the bottom edge
  // lies 390 points up, or 195 view units at scale 2.
  const int frame_bottom_up = main_height - (frame_top + frame_height);
  // Positions may be negative and go through floor_div (-3 at scale 2 gives -2); sizes drop their
  // remainder.
  return {floor_div(frame_left, scale), floor_div(frame_bottom_up, scale), frame_width / scale, frame_height / scale};
}

SdlWindowPlacement sdl_from_frame(const WindowFrame& f, const SdlWindowPlacement& borders, int main_height, int scale) {
  scale = std::max(1, scale);
  SdlWindowPlacement p = borders;
  const int frame_left = f.x * scale, frame_bottom_up = f.y * scale;
  const int frame_width = f.width * scale, frame_height = f.height * scale;
  const int frame_top = main_height - (frame_bottom_up + frame_height);
  p.x = frame_left + borders.left;
  p.y = frame_top + borders.top;
  // Borders wider than the frame would leave a negative client size, hence the minimum of 1.
  p.width = std::max(1, frame_width - borders.left - borders.right);
  p.height = std::max(1, frame_height - borders.top - borders.bottom);
  return p;
}

SdlWindowPlacement fit_placement(const SdlWindowPlacement& p, const DisplayBounds& usable) {
  SdlWindowPlacement out = p;
  const int across = p.left + p.right, down = p.top + p.bottom;
  // The inner max keeps the upper bound at 1 or more, because std::clamp needs its bounds in
  // order.
  out.width = std::clamp(p.width, 1, std::max(1, usable.width - across));
  out.height = std::clamp(p.height, 1, std::max(1, usable.height - down));
  // The frame's top-left corner, kept inside; a frame larger than the area
  // (decorations alone too large) keeps its top-left corner at the area's.
  const int frame_width = out.width + across, frame_height = out.height + down;
  // The outer max makes the left edge win. In an area 0..1000 a 300-wide frame at 900 moves to
  // 700; a 1200-wide one goes to 0, not -200.
  const int left = std::max(usable.x, std::min(p.x - p.left, usable.x + usable.width - frame_width));
  const int top = std::max(usable.y, std::min(p.y - p.top, usable.y + usable.height - frame_height));
  out.x = left + p.left;
  out.y = top + p.top;
  return out;
}

// With minimum 640 x 480 and an area of 1366 x 768, scale 3 is too wide, 2 too high (960), so 1
// results, which is returned even if it does not fit either.
int fitting_scale(int scale, const DisplayBounds& usable, int min_width, int min_height) {
  while (scale > 1 && (min_width * scale > usable.width || min_height * scale > usable.height)) --scale;
  return std::max(1, scale);
}

int pixel_density(int output_width, int window_width) {
  if (window_width <= 0 || output_width <= window_width) return 1;
  return output_width / window_width;
}

}  // namespace orva
