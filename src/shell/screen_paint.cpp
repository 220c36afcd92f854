#include "shell/screen_paint.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "platform/process/log_text.h"
#include "runtime/runtime.h"
#include "shell/window_state.h"

namespace orva {

namespace {

std::string format(const char* f, auto... args) {
  char line[128];
  std::snprintf(line, sizeof line, f, args...);
  return line;
}

}  // namespace

std::optional<PixelRect> clip_paint_rect(ViewRect d, int view_height, int physical_width, int physical_height,
                                         const std::function<void(const std::string&)>& log) {
  if (d.height > view_height) d.height = view_height;
  if (d.x < 0) {
    log("origin.x<0");
    d.width += d.x;
    d.x = 0;
  }
  if (d.y < 0) {
    log(format("origin.y=%d .height=%d", static_cast<int>(d.y), static_cast<int>(d.height)));
    d.height += d.y;
    d.y = 0;
  }
  if (d.width <= 0 || d.height <= 0) {
    log(format("return dr w=%f h=%f", d.width, d.height));
    return std::nullopt;
  }
  // Bitmap rows count from the top.
  ViewRect s = d;
  s.y = view_height - (d.y + d.height);
  auto i16 = [](double v) { return static_cast<int>(static_cast<int16_t>(static_cast<int32_t>(v))); };
  if (i16(s.width) + i16(s.x) > physical_width) s.width = physical_width - s.x;
  const int tall = i16(s.height) + i16(s.y);
  if (tall > physical_height) {
    log(format("TOO TALL sr=%d kBM=%d", tall, physical_height));
    s.height = physical_height - s.y;
  }
  if (s.width <= 0 || s.height <= 0) {
    log(format("return sr w=%f h=%f", s.width, s.height));
    return std::nullopt;
  }
  const int left = static_cast<int>(s.x), top = static_cast<int>(s.y);
  return PixelRect{left, top, left + static_cast<int>(s.width), top + static_cast<int>(s.height)};
}

ViewRect invalidation_rect(const ScreenRect& r, int view_height) {
  return {static_cast<double>(r.min_x), static_cast<double>(view_height - r.max_y),
          static_cast<double>(r.max_x - r.min_x), static_cast<double>(r.max_y - r.min_y)};
}

void paint_screen_rect(Runtime& rt, const ScreenRect& r) {
  Platform& platform = *rt.platform;
  const Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
  const int pw = screen.physical_width, ph = screen.physical_height;
  // The window system clips what it is asked to repaint to the view; the
  // steps then see only what the view can show.
  const ViewSize view = platform.has_window() ? platform.view_size() : ViewSize{pw, ph};
  ViewRect d = invalidation_rect(r, view.height);
  const double x0 = std::max(0.0, d.x), y0 = std::max(0.0, d.y);
  const double x1 = std::min<double>(view.width, d.x + d.width);
  const double y1 = std::min<double>(view.height, d.y + d.height);
  d = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
  // Its diagnostics go to the diagnostic log only.
  clip_paint_rect(d, view.height, pw, ph, [&rt](const std::string& line) {
    if (rt.window.diagnostics) write_log_line(rt.window.diagnostics, "", line);
  });
  // The window keeps a copy of everything presented, so that it can show
  // any part of the screen later without reading the bitmap while the image
  // draws: the whole presented rectangle goes over, as far as pixels exist.
  const PixelRect copy{std::max(0, r.min_x), std::max(0, r.min_y), std::min(pw, r.max_x), std::min(ph, r.max_y)};
  if (copy.left >= copy.right || copy.top >= copy.bottom || !screen.pixels) return;
  platform.present_pixels({screen.pixels.get(), screen.line_length, pw, ph}, copy);
}

}  // namespace orva
