// The process-wide record of shell flags and values through which start-up,
// the VM thread, drawing and the window code learn what stage the runtime is
// in. Fields shared between threads are atomics read and written whole.
#pragma once

#include <atomic>
#include <cstdint>

namespace orva {

struct ShellState {
  std::atomic<int> startup_stage{0};  // 0 before load, 1 VM thread runs, 2 screen exists
  std::atomic<bool> launched{false};
  std::atomic<bool> started{false};
  std::atomic<bool> size_pending{false};
  std::atomic<bool> close_requested{false};
  std::atomic<bool> minimized{false};
  std::atomic<bool> full_screen{false};
  std::atomic<bool> live_resize{false};
  std::atomic<bool> frame_change_busy{false};
  // Full screen the player asked for on the command line, held until the
  // player acts (a key, a click, a full-screen toggle) or full screen ends:
  // meanwhile a windowed frame the image asks for is kept for later and
  // full screen stays.
  std::atomic<bool> full_screen_held{false};
  std::atomic<uint32_t> mods{0};
  std::atomic<int32_t> client_width{1100};  // client_size_report
  std::atomic<int32_t> client_height{600};
  std::atomic<int32_t> largest_display_width{0};
  std::atomic<int32_t> largest_display_height{0};
  std::atomic<int32_t> size_class{0};
  // Requested window size: what the screen bitmap's logical size becomes once
  // the image has handled EV_START (the window's content size).
  std::atomic<int32_t> requested_width{1000};
  std::atomic<int32_t> requested_height{600};
  // Completion flags of the steps the VM thread hands to the main thread.
  std::atomic<bool> message_box_open{false};
  // The termination signal the run ended by (0: none): the process ends by
  // it once everything is released.
  std::atomic<int> termination_signal{0};
};

}  // namespace orva
