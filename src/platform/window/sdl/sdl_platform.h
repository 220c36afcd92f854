// The desktop platform on SDL2: one resizable window whose renderer shows a
// streaming texture in the renderer's own pixel format. The paint pass
// converts only the presented rectangle of the screen bitmap as it copies it
// into the texture; the texture then keeps everything presented, so
// exposures and resizes are redrawn from it without touching the bitmap.
// Input and window events go to the shell's event sink; the runtime's own
// keys (quit, full screen, screenshot) are carried out here.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/main_thread_steps.h"
#include "platform/window/make_platform.h"
#include "platform/window/platform.h"
#include "platform/window/sdl/sdl_controllers.h"
#include "platform/window/sdl/sdl_platform_geometry.h"
#include "platform/window/sdl/sdl_platform_x11.h"

namespace orva {

class SdlPlatform final : public Platform {
 public:
  // Initialises SDL's video; nullptr (and `error`) when there is no display.
  static std::unique_ptr<SdlPlatform> create(const SdlOptions& options, std::string& error);
  ~SdlPlatform() override;

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  void post_to_main(std::function<void()> step) override;
  void show_message_box(const std::string& utf8_text) override;
  void end_message_boxes() override;
  std::vector<DisplayBounds> displays() const override;
  void create_window(const std::string& title) override;
  void show_window() override;
  void invalidate(const PixelRect& rect) override;
  void present_pixels(const ScreenPixels& screen, const PixelRect& rect) override;
  int run_main_loop(MainLoopClient& client) override;
  void stop(int status) override;

  void set_event_sink(PlatformEventSink* sink) override { sink_ = sink; }
  bool has_window() const override { return window_ != nullptr; }
  ViewSize view_size() const override;
  bool window_full_screen() const override;
  ViewSize main_screen_size() const override;
  WindowFrame window_frame() const override;
  ViewSize decorations() const override;
  void set_window_frame(const WindowFrame& frame) override;
  void toggle_full_screen() override;
  void set_title(const std::string& utf8_title) override;
  void set_cursor(CursorShape shape) override;
  void warp_pointer(int x, int y) override;
  bool drive_virtual_controller(const InputEvent& e) override { return controllers_.drive(e); }

  // Renders the texture into the window now (main thread).
  void render();
  // Shows what was presented since the last render: with a renderer that
  // draws into the window's own pixels only that part is drawn and sent to
  // the window, otherwise the whole window is rendered.
  void render_changed();
  // The pixel format of the texture (the renderer's own).
  uint32_t texture_format() const { return texture_format_; }
  // Takes a screenshot at the next render; its path is logged.
  void request_screenshot() { screenshot_pending_ = true; }
  // The path of the last screenshot written (empty: none).
  const std::string& last_screenshot() const { return last_screenshot_; }
  // Handles all queued SDL events and main-thread steps, then any paint
  // request, once (main thread; for benchmarks that drive the loop).
  void pump(MainLoopClient& client);

 private:
  explicit SdlPlatform(const SdlOptions& options);
  void refresh_displays();
  void handle(const SDL_Event& e, MainLoopClient& client);
  void handle_window_event(const SDL_WindowEvent& e);
  void handle_key(const SDL_KeyboardEvent& e, MainLoopClient& client);
  void run_command(RuntimeCommand command, MainLoopClient& client);
  void notify(WindowNotice notice);
  void run_pending_steps();
  void serve_paint_requests(MainLoopClient& client);
  void after_tick();
  // The client area in points: the X server's, else SDL's record.
  PointSize client_points() const;
  // Notifies a change of the client area since the last one notified.
  void check_size();
  // Completes a full-screen switch once the window shows it, or once the
  // wait is over (`waited`); an entry the desktop did not carry out is
  // taken back and not notified.
  void finish_full_screen_switch(bool waited);
  // Says once that the desktop does not switch to full screen, and sets a
  // windowed frame kept for the end of full screen.
  void refuse_full_screen();
  // Leaving full screen for a windowed frame kept meanwhile: the sizes the
  // window passes through on the way are not told, only the frame's.
  bool leaving_to_kept_frame() const;
  // Sets the window's frame, kept inside the display's usable area, and
  // waits briefly for the window manager to carry it out.
  // `leaving_full_screen`: the decorations may not be back yet.
  void apply_frame(const WindowFrame& frame, bool leaving_full_screen = false);
  DisplayBounds usable_area() const;
  // Moves the window back inside the usable area, shrinking it where needed
  // (once the decorations are known, or after the user moved it out).
  void refit(const SdlWindowPlacement& placement);
  void wake();
  // Waits up to `timeout_ms` for a wake-up or for the X server to send
  // something (main thread).
  void wait_for_events(int timeout_ms);
  void take_screenshot();
  // The display went away (the X server ended, the Wayland compositor
  // exited): says so once, lets go of every handle of it (nothing touches
  // it again) and ends the game as a session that hangs up does (SIGHUP:
  // EV_QUIT runs, bounded, then the process ends).
  void display_gone(const char* what);
  // The main loop without a display: main-thread steps, paint passes (which
  // show nothing) and ticks, until the loop is stopped; returns the status.
  int serve_without_display();
  // The X library's report of a broken connection (main thread, inside the
  // library, which cannot be returned to): the game ends here.
  [[noreturn]] static void x11_connection_lost();
  // The Wayland compositor's connection has failed.
  void check_wayland_connection();
  // The renderer and the texture (sdl_present.cpp).
  bool create_renderer();
  bool ensure_texture(int width, int height);
  int density() const;

  SdlOptions options_;
  std::thread::id main_thread_;
  pid_t main_tid_ = 0;  // the main thread's kernel id: whose children the message boxes are
  std::atomic<bool> box_open_{false};
  std::atomic<bool> boxes_ended_{false};
  // Written by wake(); the main loop waits on it and on the X connection.
  int wake_fd_ = -1;
  std::atomic<bool> wake_posted_{false};

  mutable std::mutex displays_lock_;
  std::vector<DisplayBounds> displays_;  // view units
  int main_height_points_ = 0;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t texture_format_ = SDL_PIXELFORMAT_ARGB8888;
  bool renders_in_window_pixels_ = false;  // the software renderer: a part can be shown alone
  PixelRect texture_changed_{};            // presented since the last render (screen pixels)
  int texture_width_ = 0, texture_height_ = 0;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  std::string title_;

  std::mutex lock_;  // guards steps_, paint_requests_, stopping_, status_
  MainThreadSteps steps_;
  std::deque<PixelRect> paint_requests_;
  bool stopping_ = false;
  int status_ = 0;

  PlatformEventSink* sink_ = nullptr;
  bool minimized_ = false;
  bool last_full_screen_ = false;  // SDL's full-screen flag when last looked at
  bool full_screen_ = false;       // full screen as the window shows it
  // The client area last notified; while `settle_until_` lies ahead it is
  // read again on every tick, so that a window manager's late answer to a
  // change is seen even when SDL reports nothing.
  PointSize notified_size_;
  std::chrono::steady_clock::time_point settle_until_;
  // A windowed frame asked for while full screen: set once it has ended.
  std::optional<WindowFrame> frame_after_full_screen_;
  // The frame set last and the decorations it was fitted to: set again when
  // the window manager changes the decorations meanwhile (it takes them off
  // in full screen and puts them back later).
  std::optional<WindowFrame> applied_frame_;
  SdlWindowPlacement applied_borders_;
  // The decorations the window had before it entered full screen: a frame
  // set as full screen ends is fitted to them while the window manager has
  // not yet put them back, so that the client area is never the frame.
  SdlWindowPlacement windowed_borders_;
  SdlWindowPlacement watched_;  // the placement the watch saw last
  unsigned watch_ticks_ = 0;
  bool told_no_full_screen_ = false;
  bool window_lost_ = false;
  bool display_gone_ = false;
  MainLoopClient* client_ = nullptr;  // while the main loop runs
  // A full-screen switch completes with the size change it causes (or after
  // a while, when the desktop changes no size).
  std::optional<WindowNotice> full_screen_notice_;
  std::chrono::steady_clock::time_point full_screen_deadline_;
  // Size changes in quick succession are a live resize (an edge being
  // dragged); it ends when the changes stop.
  bool live_resize_ = false;
  std::chrono::steady_clock::time_point last_resize_;
  bool screenshot_pending_ = false;
  std::string last_screenshot_;
  SdlControllers controllers_;
};

}  // namespace orva
