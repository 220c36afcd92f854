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

  // Runs `f` under the queue lock.
  template <typename F>
  void locked(F f) {
    std::lock_guard<std::mutex> guard(lock_);
    f();
  }

  // Replaces the whole queue by one event while `also` runs under the lock
  // (used to mark a result pending in the same step).
  template <typename F>
  void replace_with(const EventEntry& e, F also) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      entries_[0] = e;
      count_ = 1;
      queued_.store(1, std::memory_order_release);
      also();
    }
    wake();
  }

  // Replaces the whole queue by one event.
  void replace(const EventEntry& e) {
    replace_with(e, [] {});
  }

  // Takes the oldest event if the lock is free right now (never waits).
  // Returns false when the queue is empty or busy.
  bool try_take(EventEntry& out) {
    return try_take(out, [] {});
  }
  // The same, running `also` under the lock when an event was taken.
  template <typename F>
  bool try_take(EventEntry& out, F also) {
    std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
    if (!guard.owns_lock() || count_ == 0) return false;
    out = entries_[0];
    for (uint32_t i = 1; i < count_; ++i) entries_[i - 1] = entries_[i];
    --count_;
    queued_.store(count_, std::memory_order_release);
    also();
    return true;
  }

  uint32_t count() const;
  EventEntry at(uint32_t index) const;  // for tests
  void clear();

  std::mutex& lock() { return lock_; }

  // Wakes the VM thread when it waits for work. Every post and replace wakes
  // it; whoever sets a tick counter, the close request or the start-up stage
  // calls wake() too.
  void wake() {
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
  }
  uint32_t wake_token() const { return wake_.load(std::memory_order_acquire); }
  // Returns at once if wake() was called since `token` was read.
  void wait_for_wake(uint32_t token) const { wake_.wait(token, std::memory_order_acquire); }
  bool empty_hint() const { return queued_.load(std::memory_order_acquire) == 0; }

 private:
  bool post_locked(uint16_t code, int32_t p1, int32_t p2, int32_t p3);

  mutable std::mutex lock_;
  EventEntry entries_[MAX_QUEUED_EVENTS];
  uint32_t count_ = 0;
  std::atomic<uint32_t> queued_{0};  // count_ for readers that take no lock
  std::atomic<uint32_t> wake_{0};
};

}  // namespace orva
