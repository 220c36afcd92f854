#include "vm/vm_thread.h"

#include <thread>

#include "vm/event_codes.h"

namespace orva {

uint32_t VmThreadState::replace_queue_pending(uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  uint32_t gen = 0;
  queue.replace_with({code, p1, p2, p3}, [this, &gen] {
    last_result.store(0xFFFF);
    gen = generation.fetch_add(1) + 1;
  });
  interrupt_pause();
  return gen;
}

void VmThreadState::interrupt_pause() {
  // Taking the lock orders this with a pause that has just checked its
  // condition and is about to wait.
  { std::lock_guard<std::mutex> guard(pause_lock_); }
  pause_wake_.notify_all();
}

void VmThreadState::request_stop() {
  stop_requested.store(true);
  interrupt_pause();
  queue.wake();
}

bool VmThreadState::pause_for(std::chrono::microseconds length) {
  std::unique_lock<std::mutex> guard(pause_lock_);
  const bool cut_short = pause_wake_.wait_for(
      guard, length, [this] { return generation.load() != run_generation.load() || stop_requested.load(); });
  return !cut_short;
}

uint16_t VmThreadState::post_event_and_wait(uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  const uint32_t gen = replace_queue_pending(code, p1, p2, p3);
  if (code == EV_QUIT) return 0xFFFF;
  while (!answered(gen)) {
    const uint32_t seen = result_generation.load();
    if (answered(gen)) break;
    result_generation.wait(seen);
  }
  return last_result.load();
}

bool VmThreadState::stop_and_wait(std::chrono::milliseconds limit) {
  request_stop();
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ended.load()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void VmThread::run_current() {
  s_.run_generation.store(current_generation_);
  s_.current_code.store(current_.code);
  s_.current_p1.store(current_.p1);
  s_.vm_busy.store(true);
  const uint16_t result =
      host_.startup_stage() >= 2 ? host_.run_event(current_.code, current_.p1, current_.p2, current_.p3) : 0;
  s_.vm_busy.store(false);
  s_.runs.fetch_add(1);
  // The answer to a replacement is the result of the first run taken after
  // it; the ticks that run next in the same generation do not overwrite it.
  if (s_.last_result.load() == 0xFFFF || s_.result_generation.load() != current_generation_) {
    s_.last_result.store(result);
    s_.result_generation.store(current_generation_);
    s_.result_generation.notify_all();
  }
}

bool VmThread::cycle() {
  bool ran = false;
  bool take = true;
  for (;;) {
    // Take an event, never waiting for the queue lock.
    if (take && host_.startup_stage() != 0) {
      EventEntry e;
      if (s_.queue.try_take(e, [this] { current_generation_ = s_.generation.load(); })) current_ = e;
    }
    if (current_.code != 0) {
      run_current();
      ran = true;
      if (current_.code == EV_QUIT) {
        // The last event, however it was reached: nothing runs after it, not
        // even a QUIT the image executed inside it.
        s_.quit_state.store(3);
        s_.finished.store(true);
        host_.quit_finished();
        return true;
      }
      const uint8_t quit = s_.quit_state.load();
      if (quit == 1) {
        // The image executed QUIT: run EV_QUIT next, without the queue.
        s_.quit_state.store(3);
        s_.queue.locked([this] {
          current_ = {EV_QUIT, 0, 0, 0};
          s_.last_result.store(0xFFFF);
          current_generation_ = s_.generation.load();
        });
        take = false;
        continue;
      }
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
    current_generation_ = s_.generation.load();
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
  if (s_.stop_requested.load()) return false;
  if (s_.fast_tick_pending.load() != 0 || s_.slow_tick_pending.load() != 0) return false;
  if (host_.close_request_pending()) return false;
  return host_.startup_stage() == 0 || s_.queue.empty_hint();
}

void VmThread::run() {
  for (;;) {
    const uint32_t token = s_.queue.wake_token();
    cycle();
    if (s_.finished.load() || s_.stop_requested.load()) break;
    if (idle()) {
      s_.asleep_on.store(token);
      s_.queue.wait_for_wake(token);
      s_.asleep_on.store(-1);
    }
  }
  s_.ended.store(true);
  s_.ended.notify_all();
}

}  // namespace orva
