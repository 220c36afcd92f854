// The queue of events waiting for the VM thread, with its merging rules.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orva {

struct EventEntry {
  uint16_t code = 0;
  int32_t p1 = 0, p2 = 0, p3 = 0;
};

class EventQueue {
 public:
  static constexpr uint32_t MAX_QUEUED_EVENTS = 1024;

  // Adds or merges an event (pointer moves, ticks and plain size changes merge
  // with queued ones). When the queue is full the event is dropped, except a
  // key or button release, which replaces the newest entry so that the image
  // never sees a key stuck down. Returns false when the event was dropped.
  bool post(uint16_t code, int32_t p1, int32_t p2, int32_t p3);

  // Replaces the whole queue by one event.
  void replace(const EventEntry& e);

  // Takes the oldest event if the lock is free right now (never waits).
  // Returns false when the queue is empty or busy.
  bool try_take(EventEntry& out);

  uint32_t count() const;
  EventEntry at(uint32_t index) const;  // for tests
  void clear();

  std::mutex& lock() { return lock_; }

 private:
  mutable std::mutex lock_;
  EventEntry entries_[MAX_QUEUED_EVENTS];
  uint32_t count_ = 0;
};

}  // namespace orva
