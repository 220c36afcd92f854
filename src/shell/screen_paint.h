// The paint pass's side in the shell: which part of the screen bitmap a
// repaint of the view may show, with the diagnostics of every clipping step,
// and the copy of a presented rectangle into the window.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graphics/dirty_rect.h"
#include "platform/window/platform.h"

namespace orva {

struct Runtime;

// A rectangle of the view: points, origin at the bottom left, y upward.
struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// The rows and columns of the screen bitmap (origin top left) that a repaint
// of `d` shows, for a view `view_height` high over a bitmap of the given
// physical size; nothing when no pixel is left. Every clipping step that
// changes the rectangle writes its line to `log`.
std::optional<PixelRect> clip_paint_rect(ViewRect d, int view_height, int physical_width, int physical_height,
                                         const std::function<void(const std::string&)>& log);

// The view rectangle that presenting `r` invalidates: x = left,
// y = view height - bottom, the rectangle's width and height.
ViewRect invalidation_rect(const ScreenRect& r, int view_height);

// Main thread, inside a paint pass: copies the presented rectangle into the
// window and logs the clipping diagnostics to the diagnostic log.
void paint_screen_rect(Runtime& rt, const ScreenRect& r);

}  // namespace orva
