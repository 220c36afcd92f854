// A flood of input while the image takes no events. The queue holds 1024
// entries; once full, a new event is dropped (post returns false), except a
// key or button release, which takes the newest entry's place so that the
// image never sees a key stuck down. Merging events still merge into a
// queued entry of their kind. Two releases in a full queue: the later one
// replaces the earlier.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vm/event_codes.h"
#include "vm/event_queue.h"

namespace orva {
namespace {

constexpr uint32_t FULL = EventQueue::MAX_QUEUED_EVENTS;

// A queue filled with key presses 0..1023 (p1 = their index).
class FullQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t i = 0; i < FULL; ++i) ASSERT_TRUE(q.post(EV_KEY_DOWN, static_cast<int32_t>(i), 0, 0));
    ASSERT_EQ(q.count(), FULL);
  }
  EventQueue q;
};

struct FloodCase {
  const char* label;
  uint16_t code;
  bool kept;  // true: replaces the newest entry; false: dropped
};
void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.label; }

class FullQueueEvent : public FullQueue, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(FullQueueEvent, IsDroppedUnlessItIsARelease) {
  const FloodCase c = GetParam();
  EXPECT_EQ(q.post(c.code, 77, 88, 99), c.kept);
  EXPECT_EQ(q.count(), FULL);
  const EventEntry newest = q.at(FULL - 1);
  if (c.kept) {
    EXPECT_EQ(newest.code, c.code);
    EXPECT_EQ(newest.p1, 77);
  } else {
    EXPECT_EQ(newest.code, EV_KEY_DOWN);
    EXPECT_EQ(newest.p1, static_cast<int32_t>(FULL - 1));
  }
  // The older entries are untouched either way.
  EXPECT_EQ(q.at(FULL - 2).p1, static_cast<int32_t>(FULL - 2));
}

INSTANTIATE_TEST_SUITE_P(
    Events, FullQueueEvent,
    ::testing::Values(FloodCase{"KeyDown", EV_KEY_DOWN, false}, FloodCase{"Char", EV_CHAR, false},
                      FloodCase{"CharKeyDown", EV_CHAR_KEY_DOWN, false}, FloodCase{"MouseMove", EV_MOUSE_MOVE, false},
                      FloodCase{"FastTick", EV_FAST_TICK, false}, FloodCase{"ClientSize", EV_CLIENT_SIZE, false},
                      FloodCase{"KeyUp", EV_KEY_UP, true}, FloodCase{"CharKeyUp", EV_CHAR_KEY_UP, true}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.label); });

TEST_F(FullQueue, ASecondReleaseReplacesTheFirst) {
  EXPECT_TRUE(q.post(EV_KEY_UP, 1, 0, 0));
  EXPECT_TRUE(q.post(EV_CHAR_KEY_UP, 2, 0, 0));
  EXPECT_EQ(q.count(), FULL);
  EXPECT_EQ(q.at(FULL - 1).code, EV_CHAR_KEY_UP);
  EXPECT_EQ(q.at(FULL - 2).code, EV_KEY_DOWN);
}

TEST(FullQueueMerging, AMergingEventStillMergesIntoTheNewestOfItsKind) {
  EventQueue q;
  for (uint32_t i = 0; i + 1 < FULL; ++i) q.post(EV_KEY_DOWN, static_cast<int32_t>(i), 0, 0);
  ASSERT_TRUE(q.post(EV_MOUSE_MOVE, 0, 0, 1));
  ASSERT_EQ(q.count(), FULL);
  EXPECT_TRUE(q.post(EV_MOUSE_MOVE, 0, 0, 2));
  EXPECT_EQ(q.count(), FULL);
  EXPECT_EQ(q.at(FULL - 1).p3, 2);
}

// Input arriving from the main thread faster than the VM thread takes it:
// the queue never holds more than its capacity, the taker never blocks the
// poster, and the final release always reaches the image last.
TEST(EventFlood, TheLastReleaseIsTheLastEventTakenWhateverWasDropped) {
  EventQueue q;
  std::atomic<bool> done{false};
  uint32_t taken = 0, most_queued = 0;
  EventEntry last{};
  std::thread taker([&] {
    EventEntry e;
    for (;;) {
      const bool finished = done.load();
      if (q.try_take(e)) {
        ++taken;
        last = e;
        continue;
      }
      if (finished && q.empty_hint()) break;
      std::this_thread::yield();
    }
  });
  constexpr int ROUNDS = 100000;
  for (int i = 0; i < ROUNDS; ++i) {
    q.post(EV_MOUSE_MOVE, 0, 0, i);
    q.post(EV_KEY_DOWN, 1, 0, i);
    q.post(EV_CHAR, 'a', 0, i);
    q.post(EV_KEY_UP, 1, 0, i);
    most_queued = std::max(most_queued, q.count());
  }
  done.store(true);
  taker.join();
  EXPECT_LE(most_queued, FULL);
  EXPECT_GT(taken, 0u);
  EXPECT_EQ(last.code, EV_KEY_UP);
  EXPECT_EQ(last.p3, ROUNDS - 1);
}

}  // namespace
}  // namespace orva
