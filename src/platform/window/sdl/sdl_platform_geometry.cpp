#include "platform/window/sdl/sdl_platform_geometry.h"

#include <algorithm>

namespace orva {

namespace {

// Division rounding toward minus infinity, so positions left of or above
// the main display keep their distance.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

WindowFrame frame_from_sdl(const SdlWindowPlacement& p, int main_height, int scale) {
  scale = std::max(1, scale);
  const int frame_left = p.x - p.left;
  const int frame_top = p.y - p.top;
  const int frame_width = p.width + p.left + p.right;
  const int frame_height = p.height + p.top + p.bottom;
  const int frame_bottom_up = main_height - (frame_top + frame_height);
  return {floor_div(frame_left, scale), floor_div(frame_bottom_up, scale), frame_width / scale,
          frame_height / scale};
}

SdlWindowPlacement sdl_from_frame(const WindowFrame& f, const SdlWindowPlacement& borders,
                                  int main_height, int scale) {
  scale = std::max(1, scale);
  SdlWindowPlacement p = borders;
  const int frame_left = f.x * scale, frame_bottom_up = f.y * scale;
  const int frame_width = f.width * scale, frame_height = f.height * scale;
  const int frame_top = main_height - (frame_bottom_up + frame_height);
  p.x = frame_left + borders.left;
  p.y = frame_top + borders.top;
  p.width = std::max(1, frame_width - borders.left - borders.right);
  p.height = std::max(1, frame_height - borders.top - borders.bottom);
  return p;
}

int pixel_density(int output_width, int window_width) {
  if (window_width <= 0 || output_width <= window_width) return 1;
  return output_width / window_width;
}

}  // namespace orva
