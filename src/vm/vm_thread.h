// The VM thread: takes one event at a time from the queue and runs the image
// for it; between runs it hands the changed screen area to the presentation,
// turns the tick counters and the close request into events, and ends after
// the image's EV_QUIT run (the last event of every way of quitting).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "vm/event_queue.h"

namespace orva {

// State the VM thread shares with the shell. The counters and flags are
// single words read and written whole; the main thread only ever moves the
// tick counters from 0 to 1.
struct VmThreadState {
  EventQueue queue;
  // The event being run or about to run (code 0: none). Written only by the VM
  // thread; the main thread reads code and p1 (wheel handling).
  std::atomic<uint16_t> current_code{0};
  std::atomic<int32_t> current_p1{0};
  std::atomic<uint16_t> last_result{0};  // 0xFFFF while a result is pending
  std::atomic<bool> vm_busy{false};
  std::atomic<uint8_t> quit_state{0};  // 0 normal, 1 QUIT executed, 3 EV_QUIT running
  std::atomic<int32_t> fast_tick_pending{0};
  std::atomic<int32_t> slow_tick_pending{0};
  std::atomic<bool> presentation_hold{false};
  std::atomic<uint64_t> runs{0};  // events run so far
  // Each replacement of the queue starts a new generation; a result counts
  // as the answer to a replacement only when it comes from an event taken
  // after it, never from a run that was already under way.
  std::atomic<uint32_t> generation{0};
  std::atomic<uint32_t> result_generation{0};
  // The generation of the run under way: a replacement since it began means
  // a quit request or termination is waiting for the image.
  std::atomic<uint32_t> run_generation{0};
  // Set by the VM thread once it has run EV_QUIT and touches nothing more.
  std::atomic<bool> finished{false};
  // Asks an idle VM thread to end (start-up failures, tests); a run under way
  // is never interrupted.
  std::atomic<bool> stop_requested{false};
  // Set when the thread body has returned: nothing of the runtime is used by
  // the VM thread any more.
  std::atomic<bool> ended{false};

  // The wake-up token the thread sleeps on while nothing is queued or due
  // (-1: awake). Equal to the queue's current token only while the thread
  // sleeps and nothing has woken it since: the machine is settled.
  std::atomic<int64_t> asleep_on{-1};
  bool asleep() const { return asleep_on.load() == int64_t{queue.wake_token()}; }

  // Main thread: the tick timer's and the close button's signals.
  void set_fast_tick() { arm(fast_tick_pending); }
  void set_slow_tick() { arm(slow_tick_pending); }
  // Both that are due at once, with one wake-up after both: a sleeping
  // thread finds them together, so which runs first never depends on when
  // it woke.
  void set_ticks(bool fast, bool slow) {
    int32_t zero = 0;
    bool armed = fast && fast_tick_pending.compare_exchange_strong(zero, 1);
    zero = 0;
    armed |= slow && slow_tick_pending.compare_exchange_strong(zero, 1);
    if (armed) queue.wake();
  }

  // Replaces the queue by one event and marks the result pending; returns
  // the generation whose answer to wait for.
  uint32_t replace_queue_pending(uint16_t code, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0);
  // Replaces the queue by `code` and waits for the result of its run
  // (EV_QUIT returns 0xFFFF at once).
  uint16_t post_event_and_wait(uint16_t code, int32_t p1, int32_t p2, int32_t p3);
  // True once the event of replacement `gen` has run.
  bool answered(uint32_t gen) const { return result_generation.load() == gen && last_result.load() != 0xFFFF; }
  bool result_pending() const { return last_result.load() == 0xFFFF; }
  // Asks the thread to end once idle and waits up to `limit` for it; true
  // when it has ended (it no longer touches anything).
  bool stop_and_wait(std::chrono::milliseconds limit);
  // Asks an idle thread to end, without waiting.
  void request_stop();

  // VM thread, inside a run: the pause an image asks for. Waits up to
  // `length`, but a quit request, termination or a stop ends the wait at once
  // (they replace the queue or ask the thread to end), also when they came
  // during the run before the pause began. Returns false when the pause was
  // cut short.
  bool pause_for(std::chrono::microseconds length);

 private:
  // Wakes a pause under way so that it looks at the generation and the stop.
  void interrupt_pause();
  std::mutex pause_lock_;
  std::condition_variable pause_wake_;

  void arm(std::atomic<int32_t>& counter) {
    int32_t zero = 0;
    if (counter.compare_exchange_strong(zero, 1)) queue.wake();
  }
};

// What the VM thread needs from the rest of the runtime.
class VmThreadHost {
 public:
  virtual ~VmThreadHost() = default;
  virtual int startup_stage() = 0;
  // Returns true and clears the request when the close button was pressed.
  virtual bool take_close_request() = 0;
  virtual bool close_request_pending() = 0;
  // Runs the image for one event (the caller has checked the start-up stage).
  virtual uint16_t run_event(uint16_t code, int32_t p1, int32_t p2, int32_t p3) = 0;
  // After a normal run: hand the changed screen area to the presentation.
  virtual void flush_screen() = 0;
  // After the image has handled EV_START.
  virtual void start_handled() = 0;
  // After the final EV_QUIT run (the thread runs nothing more and is about to
  // end): let the main loop end.
  virtual void quit_finished() = 0;
};

class VmThread {
 public:
  VmThread(VmThreadState& state, VmThreadHost& host) : s_(state), host_(host) {}

  // One cycle of the loop: takes at most one event from the queue and runs
  // it, followed by every event that the runs and idle steps produce, until
  // an idle step finds nothing due. Returns false when nothing at all ran.
  bool cycle();

  // The thread body: cycles, waiting for a wake-up when nothing is queued or
  // due. Returns after the EV_QUIT run, or when a stop was requested and the
  // thread is idle; sets `ended` last.
  void run();

 private:
  bool idle();  // nothing can happen until the next wake-up
  void run_current();
  EventEntry current_;
  uint32_t current_generation_ = 0;
  VmThreadState& s_;
  VmThreadHost& host_;
};

}  // namespace orva
