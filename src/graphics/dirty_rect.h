// The screen area changed since the last flush. Drawing into the screen
// bitmap widens it; the end-of-event flush takes it and hands it to the
// presentation. It has its own lock because the flush may run while the
// presentation lock is held (that lock is always taken first).
#pragma once

#include <cstdint>
#include <mutex>

namespace orva {

inline constexpr int32_t DIRTY_RESET_MIN = 30000;
inline constexpr int32_t DIRTY_RESET_MAX = -1;

// A screen rectangle in logical pixels, max_x and max_y exclusive.
struct ScreenRect {
  int32_t min_x = DIRTY_RESET_MIN;
  int32_t min_y = DIRTY_RESET_MIN;
  int32_t max_x = DIRTY_RESET_MAX;
  int32_t max_y = DIRTY_RESET_MAX;
  bool empty() const { return min_x >= max_x; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class DirtyRect {
 public:
  // Widens the record by (x1, y1)-(x2, y2). A rectangle wholly left of or
  // above the screen is ignored; one partly outside starts at 0. The far side
  // is not limited to the screen size.
  void add(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Returns the record and resets it.
  ScreenRect take();
  // The record as it stands, without resetting it.
  ScreenRect peek() const;

 private:
  mutable std::mutex lock_;
  ScreenRect rect_;
};

}  // namespace orva
