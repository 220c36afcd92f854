// The 5 ms tick and the image's game timers. The tick, on the main thread,
// delivers the first size event after start-up, arms the fast and slow tick
// counters of the VM thread and checks whether the music has ended. Game
// timers only reserve slots: they are created on the VM thread, which serves
// no timers, so the image receives no event from them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "dispatch/service_row.h"

namespace orva {

struct Runtime;

inline constexpr uint32_t MAX_GAME_TIMERS = 16;

struct TimerState {
  std::atomic<bool> tick_running{false};
  int32_t tick_count = 0;  // main thread only
  std::array<uint32_t, MAX_GAME_TIMERS> interval_ms{};
  std::array<bool, MAX_GAME_TIMERS> in_use{};
  uint32_t game_timer_count = 0;  // high-water count; never decreases
};

// Main thread, every 5 ms.
void tick(Runtime& rt);

// The slot taken, or -1 when all 16 are in use.
int32_t start_timer(Runtime& rt, uint32_t ms);
void stop_timer(Runtime& rt, uint32_t slot);
// Shutdown: empties every slot.
void stop_all_timers(Runtime& rt);

ServiceRows timer_service_rows();

}  // namespace orva
