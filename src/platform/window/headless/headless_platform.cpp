#include "platform/window/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/process/log_text.h"

namespace orva {

HeadlessPlatform::HeadlessPlatform(int screen_width, int screen_height)
    : main_thread_(std::this_thread::get_id()), width_(screen_width), height_(screen_height) {}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::post_to_main(std::function<void()> step) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    steps_.push_back(std::move(step));
  }
  cv_.notify_one();
}

void HeadlessPlatform::show_message_box(const std::string& utf8_text) {
  write_log_line(stderr, "orva: message: ", utf8_text);
}

std::vector<DisplayBounds> HeadlessPlatform::displays() const {
  // A screen without area counts as no display at all.
  if (width_ <= 0 || height_ <= 0) return {};
  return {DisplayBounds{0, 0, width_, height_}};
}

void HeadlessPlatform::create_window(const std::string& title) {
  window_.exists = true;
  window_.title = title;
}

ViewSize HeadlessPlatform::view_size() const {
  // Full screen has no decorations. Otherwise a 1000 x 600 frame with decorations of 0 x 22 gives
  // a 1000 x 578 view, and a frame smaller than its decorations gives 0.
  if (window_.full_screen) return {width_, height_};
  return {std::max(0, window_.frame.width - window_.decorations.width),
          std::max(0, window_.frame.height - window_.decorations.height)};
}

void HeadlessPlatform::notify(WindowNotice notice) {
  if (sink_) sink_->window(notice);
}

void HeadlessPlatform::set_window_frame(const WindowFrame& frame) {
  if (!window_.exists) return;
  // Must be taken before the new frame is stored, or no size change could be seen.
  const ViewSize before = view_size();
  const WindowFrame old = window_.frame;
  window_.frame = frame;
  if (window_.full_screen) return;  // the frame applies once full screen ends
  const ViewSize after = view_size();
  // A desktop window reports a change of its view first, then its own; a
  // move only when it moved.
  if (after.width != before.width || after.height != before.height) {
    notify(WindowNotice::FrameChanged);
    notify(WindowNotice::Resized);
  }
  if (frame.x != old.x || frame.y != old.y) notify(WindowNotice::Moved);
}

void HeadlessPlatform::toggle_full_screen() {
  if (!window_.exists) return;
  window_.full_screen = !window_.full_screen;
  // The switch completes later, as on the desktop.
  const bool entered = window_.full_screen;
  // The direction is captured by value: two toggles before the queue runs still report entering,
  // then leaving, though the state has already switched back.
  post_to_main([this, entered] {
    notify(WindowNotice::FrameChanged);
    notify(WindowNotice::Resized);
    notify(entered ? WindowNotice::EnteredFullScreen : WindowNotice::ExitedFullScreen);
  });
}

void HeadlessPlatform::invalidate(const PixelRect& rect) {
  // No window: the paint pass only completes the hand-over.
  post_to_main([this, rect] {
    // The client is looked up when the step runs, so a request queued before the loop starts still
    // reaches the loop's client; with none set it is dropped.
    if (client_) client_->paint(rect);
  });
}

void HeadlessPlatform::run_pending_steps() { run_queued_steps(lock_, steps_); }

int HeadlessPlatform::run_main_loop(MainLoopClient& client) {
  using clock = std::chrono::steady_clock;
  constexpr auto TICK = std::chrono::milliseconds(5);
  client_ = &client;
  auto next_tick = clock::now() + TICK;
  // Free running, the client is asked this often while nothing else happens.
  constexpr auto POLL = std::chrono::microseconds(5);
  for (;;) {
    run_pending_steps();
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (stopping_) break;
      cv_.wait_until(guard, free_running_ ? clock::now() + POLL : next_tick,
                     [this] { return stopping_ || !steps_.empty(); });
      if (stopping_) break;
    }
    if (free_running_) {
      client.tick();
    } else if (clock::now() >= next_tick) {
      next_tick += TICK;
      // After a long stall, tick once and carry on rather than catching up.
      if (clock::now() > next_tick + 20 * TICK) next_tick = clock::now() + TICK;
      client.tick();
    }
  }
  client_ = nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  return status_;
}

void HeadlessPlatform::stop(int status) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The first stop decides the status; later calls leave it alone.
    if (!stopping_) status_ = status;
    stopping_ = true;
  }
  cv_.notify_one();
}

}  // namespace orva
