#include "shell/game_timers.h"

#include "graphics/bitmap.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"
#include "vm/event_codes.h"

namespace orva {

void tick(Runtime& rt) {
  TimerState& t = rt.timers;
  if (!t.tick_running.load()) return;
  if (rt.shell.size_pending.exchange(false)) {
    const Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
    rt.vm.queue.post(EV_CLIENT_SIZE, screen.logical_width, screen.logical_height, 0);
  }
  t.tick_count = static_cast<int32_t>(static_cast<uint32_t>(t.tick_count) + 1);
  if (t.tick_count % 16 == 0) rt.vm.set_fast_tick();
  if (t.tick_count % 128 == 0) rt.vm.set_slow_tick();
  if (rt.music_end_check) rt.music_end_check(rt);
}

int32_t start_timer(Runtime& rt, uint32_t ms) {
  TimerState& t = rt.timers;
  uint32_t slot = 0;
  if (t.game_timer_count == 0) {
    t.game_timer_count = 1;
  } else {
    while (slot < t.game_timer_count && t.in_use[slot]) ++slot;
    if (slot == t.game_timer_count) {
      if (t.game_timer_count == MAX_GAME_TIMERS) return -1;
      ++t.game_timer_count;
    }
  }
  t.in_use[slot] = true;
  t.interval_ms[slot] = ms;
  return static_cast<int32_t>(slot);
}

void stop_timer(Runtime& rt, uint32_t slot) {
  TimerState& t = rt.timers;
  if (slot < t.game_timer_count && t.in_use[slot]) t.in_use[slot] = false;
}

void stop_all_timers(Runtime& rt) {
  rt.timers.tick_running.store(false);
  rt.timers.in_use.fill(false);
}

namespace {

// The slot is not passed back to the image.
void service_start_timer(Runtime& rt) { start_timer(rt, rt.machine.regs.d(0x3C)); }
void service_stop_timer(Runtime& rt) { stop_timer(rt, rt.machine.regs.d(0x3C)); }

}  // namespace

void register_timer_services(ServiceTable& table) {
  table.set(SVC_START_TIMER, service_start_timer);
  table.set(SVC_STOP_TIMER, service_stop_timer);
}

}  // namespace orva
