// The platform without a window or sound device: messages go to standard
// error and are answered at once, the display has a configured size, every
// paint request is served at once, and the main loop only ticks and runs
// queued steps.
//
// The window is simulated: it has a frame, a title bar of configurable size,
// a title, a cursor and a full-screen state, and changing it delivers the
// same notifications a desktop window would, so the window services behave
// as they do on the desktop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/main_thread_steps.h"
#include "platform/window/platform.h"

namespace orva {

// The simulated window (main thread only).
struct HeadlessWindow {
  bool exists = false;
  WindowFrame frame{50, 0, 1000, 600};
  ViewSize decorations{0, 0};
  bool full_screen = false;
  WindowFrame frame_before_full_screen;
  std::string title;
  CursorShape cursor = CursorShape::Arrow;
  int paints = 0;
};

class HeadlessPlatform final : public Platform {
 public:
  HeadlessPlatform(int screen_width, int screen_height);
  ~HeadlessPlatform() override;

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  void post_to_main(std::function<void()> step) override;
  void show_message_box(const std::string& utf8_text) override;
  void end_message_boxes() override {}  // answered at once anyway
  std::vector<DisplayBounds> displays() const override;
  void create_window(const std::string& title) override;
  void show_window() override {}
  void invalidate(const PixelRect& rect) override;
  void present_pixels(const ScreenPixels&, const PixelRect&) override { ++window_.paints; }
  int run_main_loop(MainLoopClient& client) override;
  void stop(int status) override;

  void set_event_sink(PlatformEventSink* sink) override { sink_ = sink; }
  bool has_window() const override { return window_.exists; }
  ViewSize view_size() const override;
  bool window_full_screen() const override { return window_.full_screen; }
  ViewSize main_screen_size() const override { return {width_, height_}; }
  WindowFrame window_frame() const override { return window_.frame; }
  ViewSize decorations() const override { return window_.decorations; }
  void set_window_frame(const WindowFrame& frame) override;
  void toggle_full_screen() override;
  void set_title(const std::string& utf8_title) override { window_.title = utf8_title; }
  void set_cursor(CursorShape shape) override { window_.cursor = shape; }

  // Free running: the main loop calls the client's tick as often as it can
  // (a virtual-clock run, whose client decides when time moves on), not
  // every 5 ms of the wall clock.
  void set_free_running(bool on) { free_running_ = on; }

  // Runs the queued main-thread steps now (for tests that drive the loop).
  void run_pending_steps();
  // The simulated window, for tests.
  HeadlessWindow& window() { return window_; }
  // The paint client used by invalidate() outside run_main_loop (tests).
  void set_paint_client(MainLoopClient* client) { client_ = client; }

 private:
  void notify(WindowNotice notice);

  std::thread::id main_thread_;
  int width_, height_;
  std::mutex lock_;
  std::condition_variable cv_;
  MainThreadSteps steps_;
  MainLoopClient* client_ = nullptr;
  PlatformEventSink* sink_ = nullptr;
  HeadlessWindow window_;
  bool stopping_ = false;
  int status_ = 0;
  bool free_running_ = false;
};

}  // namespace orva
