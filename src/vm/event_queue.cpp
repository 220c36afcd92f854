#include "vm/event_queue.h"

#include "vm/event_codes.h"

namespace orva {

namespace {

bool merges(uint16_t code, int32_t p3) {
  return code == EV_MOUSE_MOVE || code == EV_FAST_TICK || code == EV_SLOW_TICK || (code == EV_CLIENT_SIZE && p3 == 0);
}

bool is_release(uint16_t code) { return code == EV_KEY_UP || code == EV_CHAR_KEY_UP; }

}  // namespace

bool EventQueue::post(uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  const bool queued = post_locked(code, p1, p2, p3);
  wake();
  return queued;
}

bool EventQueue::post_locked(uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  std::lock_guard<std::mutex> guard(lock_);
  if (merges(code, p3)) {
    for (uint32_t i = count_; i-- > 0;) {
      EventEntry& e = entries_[i];
      // A size change never merges into a full-screen change queued before
      // it: that notification would be lost.
      if (e.code == code && !(code == EV_CLIENT_SIZE && e.p3 != 0)) {
        e.p1 = p1;
        e.p2 = p2;
        e.p3 = p3;
        return true;
      }
      // Pointer moves and fast ticks do not stand between two merging events;
      // a slow tick merges with a queued one anywhere.
      if (code != EV_SLOW_TICK && e.code != EV_MOUSE_MOVE && e.code != EV_FAST_TICK) break;
    }
  }
  if (count_ == MAX_QUEUED_EVENTS) {
    // A full queue means the image has stopped taking events for a long
    // while. New events are dropped, but a release must not be lost behind
    // its press: it takes the newest entry's place.
    if (!is_release(code)) return false;
    entries_[count_ - 1] = {code, p1, p2, p3};
    return true;
  }
  entries_[count_++] = {code, p1, p2, p3};
  queued_.store(count_, std::memory_order_release);
  return true;
}

uint32_t EventQueue::count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

EventEntry EventQueue::at(uint32_t index) const {
  std::lock_guard<std::mutex> guard(lock_);
  return index < count_ ? entries_[index] : EventEntry{};
}

void EventQueue::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  count_ = 0;
  queued_.store(0, std::memory_order_release);
}

}  // namespace orva
