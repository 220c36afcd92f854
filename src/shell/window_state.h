// The window side of the shell: the frame the image asked for, the frame it
// last read, the title waiting to be shown, the completion flags of the
// steps the VM thread hands to the main thread, and the screen changes the
// window notifications leave for the VM thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace orva {

inline constexpr size_t TITLE_TEXT_MAX = 511;
inline constexpr int32_t MIN_WINDOW_WIDTH = 600;
inline constexpr int32_t MIN_WINDOW_HEIGHT = 400;

// A frame in screen coordinates (bottom-left origin, y upward, title bar
// included) and a full-screen flag.
struct FrameRecord {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t full_screen = 0;
  friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

// A change of the screen bitmap that a window notification asks for. The
// screen bitmap belongs to the VM thread (the image draws into it at any
// time), so the main thread only records the change and the VM thread
// applies it before its next run.
struct ScreenChange {
  bool set_size = true;  // false: only post `event`
  int32_t width = 0, height = 0;
  bool exchange = false;  // exchange width and height when the orientation is odd
  bool grow = false;      // re-create the screen when the size exceeds its pixels
  bool report = false;    // report the size to the image (EV_CLIENT_SIZE)
  // The client size report once the change is applied (a resize's, which
  // follows the frame change's report).
  bool set_report = false;
  int32_t report_width = 0, report_height = 0;
  // An event posted once the change is applied, so that it follows the size
  // reports of the changes before it (a full-screen size event must not be
  // overtaken, and merged away, by a plain one).
  bool post = false;
  uint16_t code = 0;
  int32_t p1 = 0, p2 = 0, p3 = 0;
};

struct WindowState {
  // VM thread only: the frame service 43 fills and set_window_frame applies.
  FrameRecord request;
  // The frame get_window_frame last read with a nonzero size.
  FrameRecord saved_frame;
  // Written by the main-thread step of get_window_frame, read by the VM
  // thread once the step is done.
  FrameRecord frame_result;

  // The title to show; rewritten by each request, read by the main-thread
  // step, so only the newest of two quick requests is shown.
  std::mutex title_lock;
  std::string title;

  // Completion flags of the main-thread steps.
  std::atomic<bool> frame_change_flag{false};
  std::atomic<bool> frame_read_flag{false};
  std::atomic<bool> client_size_flag{false};
  std::atomic<bool> start_size_flag{false};

  // Main thread only.
  std::atomic<bool> title_change_busy{false};
  int32_t last_view_width = 0, last_view_height = 0;
  bool frame_change_guard = false;

  // Where the window's and the paint pass's diagnostic lines go (the debug
  // log; none by default).
  FILE* diagnostics = nullptr;

  // Screen changes waiting for the VM thread.
  std::mutex changes_lock;
  std::deque<ScreenChange> changes;
  std::atomic<bool> changes_pending{false};
};

}  // namespace orva
