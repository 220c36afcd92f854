// The platform layer: everything the shell needs from the desktop. Two
// implementations exist: the SDL2 desktop and a headless one (no window, no
// sound device), which every test uses.
//
// Window geometry crosses this interface in view units: one unit is one
// screen-bitmap pixel (a window point, divided by the --scale factor).
// Window frames use the runtime's screen coordinates: origin at the bottom
// left of the main display, y upward, the frame including the title bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/platform_events.h"

namespace orva {

struct DisplayBounds {
  int x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of the screen bitmap in logical pixels, right and bottom
// exclusive.
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The screen bitmap's pixels as the paint pass reads them: rows top first,
// 4 bytes a pixel (spare, red, green, blue).
struct ScreenPixels {
  const uint8_t* pixels = nullptr;
  int line_length = 0;  // bytes from one row to the next
  int width = 0;        // physical size
  int height = 0;
};

struct ViewSize {
  int width = 0, height = 0;
};

// A window frame: screen coordinates, bottom-left origin, y upward.
struct WindowFrame {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

enum class CursorShape : uint8_t { Arrow, PointingHand };

// What the platform's main loop calls back into the shell, on the main
// thread.
class MainLoopClient {
 public:
  virtual ~MainLoopClient() = default;
  // Every 5 ms.
  virtual void tick() = 0;
  // A paint pass: copy what the shell presents into the window. `rect` is
  // what the platform was asked to repaint.
  virtual void paint(const PixelRect& rect) = 0;
  // The user or the desktop asked the application to quit.
  virtual void quit_request() = 0;
};

// Where the platform delivers input and window notifications (main thread).
class PlatformEventSink {
 public:
  virtual ~PlatformEventSink() = default;
  // Returns what the runtime itself should do (its own keys).
  virtual RuntimeCommand input(const InputEvent& event) = 0;
  virtual void window(WindowNotice notice) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual bool is_main_thread() const = 0;
  // Queues a step to run later on the main thread, in order. Any thread.
  virtual void post_to_main(std::function<void()> step) = 0;
  // Modal message box with the single button "Sigh"; main thread only.
  // `utf8_text` is already converted from the image's Mac Roman.
  virtual void show_message_box(const std::string& utf8_text) = 0;
  // Any thread: closes an open message box as if it had been dismissed, and
  // makes every later one write its text to standard error and return at
  // once (the process is ending).
  virtual void end_message_boxes() = 0;
  // Online displays; the first is the main display.
  virtual std::vector<DisplayBounds> displays() const = 0;
  // Creates the window (hidden) with the game's display name as its title.
  virtual void create_window(const std::string& title) = 0;
  // Makes the window key and brings it to the front.
  virtual void show_window() = 0;
  // Asks for a paint pass covering `rect` soon. Any thread. Every request is
  // followed by a paint pass, even when the window cannot show anything.
  virtual void invalidate(const PixelRect& rect) = 0;
  // During a paint pass (main thread): copies `rect` of the screen into the
  // window.
  virtual void present_pixels(const ScreenPixels& screen, const PixelRect& rect) = 0;
  // Runs the main loop until stop(); returns the status given to stop().
  virtual int run_main_loop(MainLoopClient& client) = 0;
  // Ends the main loop with `status`. Any thread.
  virtual void stop(int status) = 0;

  // Input and window notifications go to `sink` from now on (main thread).
  virtual void set_event_sink(PlatformEventSink* sink) = 0;

  // Window queries and changes: main thread only.
  virtual bool has_window() const = 0;
  virtual ViewSize view_size() const = 0;
  virtual bool window_full_screen() const = 0;
  virtual ViewSize main_screen_size() const = 0;
  virtual WindowFrame window_frame() const = 0;
  // The frame's size minus its content size (title bar and borders).
  virtual ViewSize decorations() const = 0;
  virtual void set_window_frame(const WindowFrame& frame) = 0;
  // Enters or leaves full screen; the notifications follow later.
  virtual void toggle_full_screen() = 0;
  virtual void set_title(const std::string& utf8_title) = 0;
  virtual void set_cursor(CursorShape shape) = 0;
  // Moves the desktop's pointer to (x, y) in the view (a game controller's
  // stick moved it); where the platform has no pointer, nothing.
  virtual void warp_pointer(int /*x*/, int /*y*/) {}
  // Plays a script's controller record on a virtual controller of the
  // desktop's, so that it comes back as a real controller's would; false
  // where there is none (the record then goes to the shell as it is).
  virtual bool drive_virtual_controller(const InputEvent& /*e*/) { return false; }
};

}  // namespace orva
