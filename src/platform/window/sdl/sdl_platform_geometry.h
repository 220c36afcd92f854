// Window frames between the runtime's screen coordinates (origin at the
// bottom left of the main display, y upward, title bar included, in view
// units) and SDL's (the client area's top-left corner and size in points,
// y downward, with the decorations around it).
#pragma once

#include "platform/window/platform.h"

namespace orva {

struct SdlWindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;       // client area, points
  int top = 0, left = 0, bottom = 0, right = 0;  // decorations, points
  friend bool operator==(const SdlWindowPlacement&, const SdlWindowPlacement&) = default;
};

// `main_height`: the main display's height in points; `scale`: points per
// view unit (1 or more).
WindowFrame frame_from_sdl(const SdlWindowPlacement& p, int main_height, int scale);
// The client area for `frame`, keeping the decorations of `borders`.
SdlWindowPlacement sdl_from_frame(const WindowFrame& frame, const SdlWindowPlacement& borders, int main_height,
                                  int scale);

// `p` moved and, where it is too large, shrunk so that the whole frame
// (client area and decorations) lies inside `usable` (points, y downward).
SdlWindowPlacement fit_placement(const SdlWindowPlacement& p, const DisplayBounds& usable);

// The largest scale from 1 to `scale` at which a frame of `min_width` x
// `min_height` view units fits inside `usable` (points).
int fitting_scale(int scale, const DisplayBounds& usable, int min_width, int min_height);

// Whole device pixels per point (1 on ordinary displays).
int pixel_density(int output_width, int window_width);

}  // namespace orva
