// The clock the image reads: the monotonic wall clock, or in a virtual-clock
// run the time the run has reached, which only the main loop's ticks and the
// image's own pauses move on. A virtual clock makes a scripted run's events,
// and so its screenshots, the same in every replay.
#pragma once

#include <atomic>
#include <cstdint>

namespace orva {

struct RunClock {
  std::atomic<bool> is_virtual{false};
  // Milliseconds since start-up under the virtual clock.
  std::atomic<uint64_t> virtual_ms{0};

  // Under the virtual clock: moves the time on by `ms` (a tick, a pause).
  void advance(uint64_t ms) { virtual_ms.fetch_add(ms); }
};

}  // namespace orva
