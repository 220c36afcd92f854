/*
 * Runs the periodic tick on the main thread and hands out game-timer slots. The tick does nothing
 * until tick_running is set; then it posts a pending size event, advances the counter, flags the
 * VM's fast and slow ticks and checks for the end of the music. The slot functions only do
 * bookkeeping in TimerState, and the service rows at the end connect them to the image's calls.
 */
#include "shell/game_timers.h"

#include "audio/music_player.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "runtime/runtime.h"
#include "shell/shell_state.h"
#include "vm/event_codes.h"

namespace orva {

void tick(Runtime& rt) {
  TimerState& t = rt.timers;
  if (!t.tick_running.load()) return;
  // exchange reads and clears the flag in one step, so a request set at the same moment by another
  // thread is not lost.
  if (rt.shell.size_pending.exchange(false)) {
    const Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
    rt.vm.queue.post(EV_CLIENT_SIZE, screen.logical_width, screen.logical_height, 0);
  }
  // Counted as unsigned because signed overflow is undefined. The wrap keeps the rhythm, as 2^32
  // is a multiple of both 16 and 128.
  t.tick_count = static_cast<int32_t>(static_cast<uint32_t>(t.tick_count) + 1);
  // At 5 ms a tick, 16 ticks are 80 ms and 128 are 640 ms. A slow tick always falls together with
  // a fast one.
  rt.vm.set_ticks(t.tick_count % 16 == 0, t.tick_count % 128 == 0);
  check_music_end(rt);
}

int32_t start_timer(Runtime& rt, uint32_t ms) {
  TimerState& t = rt.timers;
  uint32_t slot = 0;
  if (t.game_timer_count == 0) {
    t.game_timer_count = 1;
  } else {
    while (slot < t.game_timer_count && t.in_use[slot]) ++slot;
    // No gap was found, so the used range grows by one. With slots 0 to 2 taken and 1 freed, the
    // next start takes 1 and the count stays at 3.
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
  // The count is at most 16, so testing it first also keeps a slot number from the image inside
  // the array.
  if (slot < t.game_timer_count && t.in_use[slot]) t.in_use[slot] = false;
}

void stop_all_timers(Runtime& rt) {
  rt.timers.tick_running.store(false);
  rt.timers.in_use.fill(false);
}

namespace {

using namespace cell;

namespace timer_regs {
constexpr ServiceParam INTERVAL = arg(D3C, "interval in milliseconds");
constexpr ServiceParam SLOT = arg(D3C, "slot", "0..15");
constexpr ServiceParams START_PARAMS{INTERVAL};
constexpr ServiceParams STOP_PARAMS{SLOT};
}  // namespace timer_regs

// The slot is not passed back to the image.
void svc_start_timer(Runtime& rt) { start_timer(rt, ServiceCall(rt.machine).get(timer_regs::INTERVAL)); }
void svc_stop_timer(Runtime& rt) { stop_timer(rt, ServiceCall(rt.machine).get(timer_regs::SLOT)); }

constexpr ServiceRow ROWS[] = {
    {.number = SVC_START_TIMER,
     .handler = svc_start_timer,
     .params = timer_regs::START_PARAMS,
     .summary = "Takes one of 16 game-timer slots, the lowest free one.",
     .edges = "No register receives the slot, and a game timer sends no event: timed work belongs to "
              "EV_FAST_TICK (every 80 ms) and EV_SLOW_TICK (every 640 ms)."},
    {.number = SVC_STOP_TIMER,
     .handler = svc_stop_timer,
     .params = timer_regs::STOP_PARAMS,
     .summary = "Frees a game-timer slot.",
     .edges = "A slot not in use does nothing."},
};

}  // namespace

ServiceRows timer_service_rows() { return ROWS; }

}  // namespace orva
