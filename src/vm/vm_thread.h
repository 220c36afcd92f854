// The VM thread: takes one event at a time from the queue and runs the image
// for it; between runs it hands the changed screen area to the presentation,
// turns the tick counters and the close request into events, and ends the
// process after the image has asked to quit.
#pragma once

#include <atomic>
#include <cstdint>

#include "vm/event_queue.h"

namespace orva {

// State the VM thread shares with the shell.
struct VmThreadState {
  EventQueue queue;
  // The event being run or about to run (code 0: none). Written only by the VM
  // thread; the main thread reads code and p1 (wheel handling).
  std::atomic<uint16_t> current_code{0};
  std::atomic<int32_t> current_p1{0};
  std::atomic<uint16_t> last_result{0};  // 0xFFFF while a result is pending
  std::atomic<bool> vm_busy{false};
  std::atomic<uint8_t> quit_state{0};    // 0 normal, 1 QUIT executed, 3 EV_QUIT running
  std::atomic<int32_t> fast_tick_pending{0};
  std::atomic<int32_t> slow_tick_pending{0};
  std::atomic<bool> presentation_hold{false};
};

}  // namespace orva
