// The platform layer: everything the shell needs from the desktop. Two
// implementations exist: the SDL2 desktop and a headless one (no window, no
// sound device), which every test uses.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orva {

struct DisplayBounds {
  int x = 0, y = 0, width = 0, height = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual bool is_main_thread() const = 0;
  // Queues a step to run later on the main thread, in order.
  virtual void post_to_main(std::function<void()> step) = 0;
  // Modal message box with the single button "Sigh"; main thread only.
  // `utf8_text` is already converted from the image's Mac Roman.
  virtual void show_message_box(const std::string& utf8_text) = 0;
  // Online displays; the first is the main display.
  virtual std::vector<DisplayBounds> displays() const = 0;
};

}  // namespace orva
