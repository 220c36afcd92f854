// The memory one game may hold at a time: its image's declared areas, its
// memory blocks and its bitmaps together. A request that would take the
// total past the limit is refused like an allocation the system refuses, so
// no image can push the machine into running out of memory. The limit is
// half the machine's physical memory, at least MIN_MEMORY_BUDGET;
// docs/writing-games.md states it for game authors.
//
// The image's areas and the blocks are counted here as they are taken and
// given back; the bitmaps are counted where they are held, through the
// counter the bitmap table lends (count_also), so that the total is always
// what the game holds now.
#pragma once

#include <cstddef>

namespace orva {

inline constexpr size_t MIN_MEMORY_BUDGET = size_t{1} << 30;

// Half the physical memory of this machine, at least MIN_MEMORY_BUDGET.
size_t machine_memory_budget();

class MemoryBudget {
 public:
  using Counter = size_t (*)(const void* holder);

  // The limit in bytes; 0 (the default) stands for machine_memory_budget().
  size_t limit() const;
  void set_limit(size_t bytes) { limit_ = bytes; }

  // Bytes held elsewhere that count against the limit: `counter(holder)`.
  void count_also(Counter counter, const void* holder) {
    counter_ = counter;
    holder_ = holder;
  }

  // Everything counted: the image's areas, what was taken and what the
  // other holder holds.
  size_t used() const;
  // True when `more` bytes fit beside what is used.
  bool allows(size_t more) const;

  // Takes `bytes` (false, nothing taken, when they do not fit) and gives
  // them back.
  bool take(size_t bytes);
  void give_back(size_t bytes);

  // The image's declared areas replace whatever an earlier image held;
  // false (and nothing held for the image) when they do not fit.
  bool hold_image(size_t bytes);

 private:
  size_t limit_ = 0;
  size_t taken_ = 0;
  size_t image_ = 0;
  Counter counter_ = nullptr;
  const void* holder_ = nullptr;
};

}  // namespace orva
