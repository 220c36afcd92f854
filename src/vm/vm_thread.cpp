#include "vm/vm_thread.h"

#include "vm/event_codes.h"

namespace orva {

void VmThreadState::replace_queue_pending(uint16_t code) {
  queue.replace_with({code, 0, 0, 0}, [this] { last_result.store(0xFFFF); });
}

uint16_t VmThreadState::post_event_and_wait(uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  queue.replace_with({code, p1, p2, p3}, [this] { last_result.store(0xFFFF); });
  if (code == EV_QUIT) return 0xFFFF;
  for (uint16_t r; (r = last_result.load()) == 0xFFFF;) last_result.wait(0xFFFF);
  return last_result.load();
}

void VmThread::run_current() {
  s_.current_code.store(current_.code);
  s_.current_p1.store(current_.p1);
  s_.vm_busy.store(true);
  const uint16_t result =
      host_.startup_stage() >= 2 ? host_.run_event(current_.code, current_.p1, current_.p2, current_.p3) : 0;
  s_.vm_busy.store(false);
  s_.runs.fetch_add(1);
  s_.last_result.store(result);
  s_.last_result.notify_all();
}

bool VmThread::cycle() {
  bool ran = false;
  bool take = true;
  for (;;) {
    // Take an event, never waiting for the queue lock.
    if (take && host_.startup_stage() != 0) {
      EventEntry e;
      if (s_.queue.try_take(e)) current_ = e;
    }
    if (current_.code != 0) {
      run_current();
      ran = true;
      const uint8_t quit = s_.quit_state.load();
      if (quit == 1) {
        // The image executed QUIT: run EV_QUIT next, without the queue.
        s_.quit_state.store(3);
        s_.queue.locked([this] {
          current_ = {EV_QUIT, 0, 0, 0};
          s_.last_result.store(0xFFFF);
        });
        take = false;
        continue;
      }
      if (quit == 3) host_.shutdown_and_exit();
      host_.flush_screen();
      if (current_.code == EV_START) {
        host_.start_handled();
        current_.code = EV_SLOW_TICK;  // its parameters stay those of EV_START
        take = false;
        continue;
      }
    }
    // Idle step.
    current_ = {};
    s_.current_code.store(0);
    s_.current_p1.store(0);
    if (host_.take_close_request()) {
      current_.code = EV_CLOSE_REQUEST;
    } else {
      if (s_.fast_tick_pending.load() != 0) s_.fast_tick_pending.fetch_add(1);
      int32_t v = s_.slow_tick_pending.load();
      if (v != 0) s_.slow_tick_pending.fetch_add(1);
      if (v >= 2) {
        current_.code = EV_SLOW_TICK;
        s_.slow_tick_pending.store(0);
      } else if (s_.fast_tick_pending.load() >= 3) {
        current_.code = EV_FAST_TICK;
        s_.fast_tick_pending.store(0);
      } else {
        return ran;
      }
    }
    take = false;
  }
}

bool VmThread::idle() {
  if (s_.fast_tick_pending.load() != 0 || s_.slow_tick_pending.load() != 0) return false;
  if (host_.close_request_pending()) return false;
  return host_.startup_stage() == 0 || s_.queue.empty_hint();
}

void VmThread::run() {
  for (;;) {
    const uint32_t token = s_.queue.wake_token();
    cycle();
    if (idle()) s_.queue.wait_for_wake(token);
  }
}

}  // namespace orva
