/*
 * Drives a VmThread by hand, one cycle at a time, and checks which events run, in what order, and
 * which run's result counts as an answer. Tests put work into the shared VmThreadState (queue,
 * tick counters, quit bits), then cycle the thread, which calls back into a fake host that records
 * the event codes. A callback on the host can change the same state in the middle of a run. Most
 * cases stay on a single thread, so the outcome of each cycle is exact.
 */
#include "vm/vm_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "vm/event_codes.h"

namespace orva {
namespace {

// Records every run; `on_run` lets a case act as the image would.
class FakeHost : public VmThreadHost {
 public:
  // At 2 events are taken and run; a case lowers it to see events held back (0) or taken without a
  // run (1).
  int stage = 2;
  bool close = false;
  std::vector<uint16_t> runs;
  int flushes = 0, starts = 0, exits = 0;
  std::function<uint16_t(uint16_t)> on_run;

  int startup_stage() override { return stage; }
  // Taking clears the flag, so one request is handed out once, while close_request_pending only
  // looks.
  bool take_close_request() override { return std::exchange(close, false); }
  bool close_request_pending() override { return close; }
  uint16_t run_event(uint16_t code, int32_t, int32_t, int32_t) override {
    // Recorded before the callback, so a run that replaces the queue or asks to quit is already in
    // the list.
    runs.push_back(code);
    return on_run ? on_run(code) : 0;
  }
  void flush_screen() override { ++flushes; }
  void start_handled() override { ++starts; }
  void quit_finished() override { ++exits; }
};

struct VmThreadTest : ::testing::Test {
  VmThreadState state;
  FakeHost host;
  // Must stay below state and host: members are built in order of declaration, and this one is
  // built from both.
  VmThread thread{state, host};
  void cycles(int n) {
    for (int i = 0; i < n; ++i) thread.cycle();
  }
};

TEST_F(VmThreadTest, StartUpRunsInitStartThenASlowTickBeforeAnythingQueued) {
  state.queue.post(EV_INIT, 0, 0, 0);
  state.queue.post(EV_START, 0, 0, 0);
  state.queue.post(EV_KEY_DOWN, 65, 1, 0);
  cycles(3);
  // The slow tick was never posted, and four runs out of three cycles mean that a single cycle can
  // make more than one run.
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_INIT, EV_START, EV_SLOW_TICK, EV_KEY_DOWN}));
  EXPECT_EQ(host.starts, 1);
}

TEST_F(VmThreadTest, QuitRunsExactlyOneQuitEventAndLeavesTheQueue) {
  host.on_run = [this](uint16_t code) -> uint16_t {
    if (code == EV_KEY_DOWN) state.quit_state.fetch_or(1);
    return 0;
  };
  state.queue.post(EV_KEY_DOWN, 1, 1, 0);
  state.queue.post(EV_KEY_UP, 1, 1, 0);
  state.queue.post(EV_CHAR, 97, 1, 0);
  const int flushes_before = host.flushes;
  cycles(1);
  // One cycle covers both runs: the key press sets quit bit 1, EV_QUIT follows at once, and the
  // key release and character never run. The state ends at 3, the callback's 1 plus a 2 added by
  // the thread.
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_KEY_DOWN, EV_QUIT}));
  EXPECT_EQ(host.exits, 1);
  EXPECT_EQ(host.flushes, flushes_before) << "no flush after the QUIT run nor after EV_QUIT";
  EXPECT_EQ(state.quit_state.load(), 3);
}

TEST_F(VmThreadTest, QuitDuringTheQuitEventChangesNothing) {
  // Sets the bit on every run, so EV_QUIT itself asks to quit again.
  host.on_run = [this](uint16_t) -> uint16_t {
    state.quit_state.fetch_or(1);
    return 0;
  };
  state.queue.post(EV_KEY_DOWN, 1, 1, 0);
  cycles(1);
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_KEY_DOWN, EV_QUIT}));
  EXPECT_EQ(host.exits, 1);
}

TEST_F(VmThreadTest, CloseRequestComesFirstThenTheTicksSlowBeforeFast) {
  host.close = true;
  state.set_fast_tick();
  state.set_slow_tick();
  cycles(4);
  // Stops the case here if runs are missing, since the indexing below would read past the end.
  ASSERT_GE(host.runs.size(), 3u);
  EXPECT_EQ(host.runs[0], EV_CLOSE_REQUEST);
  EXPECT_EQ(host.runs[1], EV_SLOW_TICK);
  EXPECT_EQ(host.runs[2], EV_FAST_TICK);
}

TEST_F(VmThreadTest, ATickBecomesAnEventOnTheSecondIdleStepAfterItWasSet) {
  state.set_fast_tick();
  thread.cycle();  // first idle step: 1 -> 2
  EXPECT_TRUE(host.runs.empty());
  thread.cycle();  // second: 2 -> 3, due
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_FAST_TICK}));
  EXPECT_EQ(state.fast_tick_pending.load(), 0);

  host.runs.clear();
  state.set_slow_tick();
  thread.cycle();
  EXPECT_TRUE(host.runs.empty());
  thread.cycle();
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_SLOW_TICK}));
}

TEST_F(VmThreadTest, NothingIsTakenBeforeTheImageIsLoadedNorRunBeforeTheScreenExists) {
  host.stage = 0;
  state.queue.post(EV_KEY_DOWN, 1, 1, 0);
  thread.cycle();
  EXPECT_EQ(state.queue.count(), 1u);
  host.stage = 1;
  thread.cycle();
  EXPECT_EQ(state.queue.count(), 0u) << "taken";
  EXPECT_TRUE(host.runs.empty()) << "but not run";
}

TEST_F(VmThreadTest, AReplacementDropsTheQueueAndIsAnsweredByItsOwnRun) {
  for (int i = 0; i < 10; ++i) state.queue.post(EV_KEY_DOWN, i, 1, 0);
  // Different results, 7 and 3, show whose run was stored last.
  host.on_run = [](uint16_t code) -> uint16_t { return code == EV_CLOSE_REQUEST ? 7 : 3; };
  const uint32_t gen = state.replace_queue_pending(EV_CLOSE_REQUEST);
  EXPECT_FALSE(state.answered(gen));
  thread.cycle();
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_CLOSE_REQUEST}));
  ASSERT_TRUE(state.answered(gen));
  EXPECT_EQ(state.last_result.load(), 7);
}

TEST_F(VmThreadTest, ARunUnderWayWhenTheQueueIsReplacedDoesNotAnswerIt) {
  uint32_t gen = 0;
  host.on_run = [&](uint16_t code) -> uint16_t {
    // Key 1 is already running when the queue is replaced, so its result 5 belongs to the older
    // generation; key 2 is dropped, and the next cycle's close request answers with 0.
    if (code == EV_KEY_DOWN) gen = state.replace_queue_pending(EV_CLOSE_REQUEST);  // as the main thread would
    return code == EV_CLOSE_REQUEST ? 0 : 5;
  };
  state.queue.post(EV_KEY_DOWN, 1, 1, 0);
  state.queue.post(EV_KEY_DOWN, 2, 1, 0);
  thread.cycle();
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_KEY_DOWN}));
  EXPECT_FALSE(state.answered(gen)) << "the key's result 5 is not the answer";
  thread.cycle();
  EXPECT_EQ(host.runs, (std::vector<uint16_t>{EV_KEY_DOWN, EV_CLOSE_REQUEST}));
  ASSERT_TRUE(state.answered(gen));
  EXPECT_EQ(state.last_result.load(), 0);
}

TEST_F(VmThreadTest, PostEventAndWaitReturnsTheResultOfItsEvent) {
  for (int i = 0; i < 10; ++i) state.queue.post(EV_KEY_DOWN, i, 1, 0);
  host.on_run = [](uint16_t code) -> uint16_t { return code == EV_CLOSE_REQUEST ? 7 : 3; };
  std::atomic<bool> done{false};
  // The result comes from a run, so another thread has to cycle while this one waits.
  std::thread vm([&] {
    while (!done.load()) thread.cycle();
  });
  const uint16_t result = state.post_event_and_wait(EV_CLOSE_REQUEST, 0, 0, 0);
  done.store(true);
  // The host's list has no lock, so it is read only after the join.
  vm.join();
  EXPECT_EQ(result, 7);
  EXPECT_EQ(host.runs.back(), EV_CLOSE_REQUEST);
}

TEST_F(VmThreadTest, PostEventAndWaitForQuitReturnsAtOnce) {
  // Nothing cycles the thread here, so a call that waited for a run would hang.
  EXPECT_EQ(state.post_event_and_wait(EV_QUIT, 0, 0, 0), 0xFFFF);
  EXPECT_TRUE(state.result_pending());
}

}  // namespace
}  // namespace orva
