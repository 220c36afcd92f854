/*
 * Checks the event queue on its own, without the thread that consumes it. The merging rules are a
 * table: each row posts a list of events into a fresh queue and compares what is left, entry by
 * entry, with the expected list. Separate tests cover taking, a busy lock, replacement and a full
 * queue.
 */
#include "vm/event_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/case_names.h"
#include "vm/event_codes.h"

namespace orva {
namespace {

struct Posted {
  uint16_t code;
  int32_t p1, p2, p3;
};

// Reads the entries in place, without taking them, so the result shows the queue exactly as
// merging left it, with the oldest entry first.
std::vector<EventEntry> post_all(const std::vector<Posted>& events) {
  EventQueue q;
  for (const Posted& e : events) q.post(e.code, e.p1, e.p2, e.p3);
  std::vector<EventEntry> out;
  for (uint32_t i = 0; i < q.count(); ++i) out.push_back(q.at(i));
  return out;
}

struct MergeCase {
  const char* what;
  std::vector<Posted> posted;
  std::vector<Posted> queued;
};
// googletest finds this by its name and prints the row's description instead of the raw bytes of
// the struct.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.what; }

class EventMerging : public ::testing::TestWithParam<MergeCase> {};

TEST_P(EventMerging, LeavesTheExpectedEntries) {
  const MergeCase& c = GetParam();
  const std::vector<EventEntry> got = post_all(c.posted);
  // Has to stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), c.queued.size()) << c.what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, c.queued[i].code) << c.what << " entry " << i;
    EXPECT_EQ(got[i].p1, c.queued[i].p1) << c.what << " entry " << i;
    EXPECT_EQ(got[i].p2, c.queued[i].p2) << c.what << " entry " << i;
    EXPECT_EQ(got[i].p3, c.queued[i].p3) << c.what << " entry " << i;
  }
}

// Rows use differing parameters where it matters which event survived. In the fast-tick row the
// second move overwrites entry 0, so (2, 2) ends up ahead of the tick posted before it; in the
// slow-tick row p1 = 5 shows that the old entry took the new values and kept its place.
INSTANTIATE_TEST_SUITE_P(
    Rules, EventMerging,
    ::testing::Values(
        MergeCase{"two moves merge into the newest position",
                  {{EV_MOUSE_MOVE, 10, 10, 0}, {EV_MOUSE_MOVE, 20, 20, 0}},
                  {{EV_MOUSE_MOVE, 20, 20, 0}}},
        MergeCase{"a key between two moves keeps them apart",
                  {{EV_MOUSE_MOVE, 1, 1, 0}, {EV_KEY_DOWN, 65, 1, 0}, {EV_MOUSE_MOVE, 2, 2, 0}},
                  {{EV_MOUSE_MOVE, 1, 1, 0}, {EV_KEY_DOWN, 65, 1, 0}, {EV_MOUSE_MOVE, 2, 2, 0}}},
        MergeCase{"a fast tick between two moves does not; the move stays before it",
                  {{EV_MOUSE_MOVE, 1, 1, 0}, {EV_FAST_TICK, 0, 0, 0}, {EV_MOUSE_MOVE, 2, 2, 0}},
                  {{EV_MOUSE_MOVE, 2, 2, 0}, {EV_FAST_TICK, 0, 0, 0}}},
        MergeCase{"size changes with p3 = 2 never merge",
                  {{EV_CLIENT_SIZE, 800, 600, 2}, {EV_CLIENT_SIZE, 800, 600, 2}},
                  {{EV_CLIENT_SIZE, 800, 600, 2}, {EV_CLIENT_SIZE, 800, 600, 2}}},
        MergeCase{"plain size changes merge",
                  {{EV_CLIENT_SIZE, 800, 600, 0}, {EV_CLIENT_SIZE, 1024, 768, 0}},
                  {{EV_CLIENT_SIZE, 1024, 768, 0}}},
        MergeCase{"a plain size change does not wipe out a queued full-screen change",
                  {{EV_CLIENT_SIZE, 1920, 1080, 2}, {EV_CLIENT_SIZE, 1900, 1000, 0}},
                  {{EV_CLIENT_SIZE, 1920, 1080, 2}, {EV_CLIENT_SIZE, 1900, 1000, 0}}},
        MergeCase{"a size change does not merge across a key",
                  {{EV_CLIENT_SIZE, 800, 600, 0}, {EV_KEY_DOWN, 1, 1, 0}, {EV_CLIENT_SIZE, 9, 9, 0}},
                  {{EV_CLIENT_SIZE, 800, 600, 0}, {EV_KEY_DOWN, 1, 1, 0}, {EV_CLIENT_SIZE, 9, 9, 0}}},
        MergeCase{"a slow tick merges anywhere in the queue",
                  {{EV_SLOW_TICK, 0, 0, 0}, {EV_KEY_DOWN, 1, 1, 0}, {EV_CHAR, 97, 1, 0}, {EV_SLOW_TICK, 5, 0, 0}},
                  {{EV_SLOW_TICK, 5, 0, 0}, {EV_KEY_DOWN, 1, 1, 0}, {EV_CHAR, 97, 1, 0}}},
        MergeCase{"keys never merge",
                  {{EV_KEY_DOWN, 1, 1, 0}, {EV_KEY_DOWN, 1, 1, 0}},
                  {{EV_KEY_DOWN, 1, 1, 0}, {EV_KEY_DOWN, 1, 1, 0}}}),
    orva::test::WhatName{});

TEST(EventQueue, TakesInOrderAndMovesTheRestForward) {
  EventQueue q;
  q.post(EV_KEY_DOWN, 1, 0, 0);
  q.post(EV_KEY_UP, 2, 0, 0);
  EventEntry e;
  ASSERT_TRUE(q.try_take(e));
  EXPECT_EQ(e.code, EV_KEY_DOWN);
  ASSERT_TRUE(q.try_take(e));
  EXPECT_EQ(e.code, EV_KEY_UP);
  EXPECT_FALSE(q.try_take(e));
}

// The queue holds an event, so false here means only that the lock was busy; a caller cannot read
// it as "empty". A version that waited would hang, since this same thread holds the lock.
TEST(EventQueue, TakeNeverWaitsForABusyLock) {
  EventQueue q;
  q.post(EV_KEY_DOWN, 1, 0, 0);
  std::lock_guard<std::mutex> held(q.lock());
  EventEntry e;
  EXPECT_FALSE(q.try_take(e));
}

TEST(EventQueue, ReplaceDropsEverythingQueued) {
  EventQueue q;
  for (int i = 0; i < 10; ++i) q.post(EV_KEY_DOWN, i, 1, 0);
  q.replace({EV_CLOSE_REQUEST, 0, 0, 0});
  ASSERT_EQ(q.count(), 1u);
  EXPECT_EQ(q.at(0).code, EV_CLOSE_REQUEST);
}

// At the limit an ordinary event is refused and post returns false. A key release is accepted
// without the count growing: it takes the last slot, and the key press that was there is lost.
TEST(EventQueue, FullQueueDropsNewEventsButKeepsReleases) {
  EventQueue q;
  for (uint32_t i = 0; i < EventQueue::MAX_QUEUED_EVENTS; ++i) ASSERT_TRUE(q.post(EV_KEY_DOWN, 1, 1, 0));
  EXPECT_FALSE(q.post(EV_CHAR, 97, 1, 0));
  EXPECT_EQ(q.count(), EventQueue::MAX_QUEUED_EVENTS);
  EXPECT_TRUE(q.post(EV_KEY_UP, 1, 1, 0));
  EXPECT_EQ(q.count(), EventQueue::MAX_QUEUED_EVENTS);
  EXPECT_EQ(q.at(EventQueue::MAX_QUEUED_EVENTS - 1).code, EV_KEY_UP);
  // Merging still works on a full queue.
  EventQueue moves;
  // One slot is left for the first move, which fills the queue. The second move needs no slot of
  // its own, so it succeeds and its 7 shows up in the last entry.
  for (uint32_t i = 0; i < EventQueue::MAX_QUEUED_EVENTS - 1; ++i) moves.post(EV_KEY_DOWN, 1, 1, 0);
  moves.post(EV_MOUSE_MOVE, 1, 1, 0);
  EXPECT_TRUE(moves.post(EV_MOUSE_MOVE, 7, 7, 0));
  EXPECT_EQ(moves.at(EventQueue::MAX_QUEUED_EVENTS - 1).p1, 7);
}

}  // namespace
}  // namespace orva
