/*
 * Admits or refuses requests by adding up the current counts afresh and comparing them with the
 * limit; nothing is allocated here.
 */
#include "vm/memory_budget.h"

#include <unistd.h>

#include <algorithm>

namespace orva {

size_t machine_memory_budget() {
  static const size_t budget = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    // A failed sysconf gives -1, so physical becomes 0 and the minimum applies.
    const size_t physical = pages > 0 && page_size > 0 ? size_t(pages) * size_t(page_size) : 0;
    return std::max(physical / 2, MIN_MEMORY_BUDGET);
  }();
  return budget;
}

size_t MemoryBudget::limit() const { return limit_ != 0 ? limit_ : machine_memory_budget(); }

size_t MemoryBudget::used() const { return image_ + taken_ + (counter_ ? counter_(holder_) : 0); }

bool MemoryBudget::allows(size_t more) const {
  const size_t budget = limit();
  const size_t in_use = used();
  // Testing in_use first keeps the subtraction from wrapping; in_use + more could overflow.
  return in_use <= budget && more <= budget - in_use;
}

bool MemoryBudget::take(size_t bytes) {
  if (!allows(bytes)) return false;
  taken_ += bytes;
  return true;
}

// Clamped, so returning too much stops at 0.
void MemoryBudget::give_back(size_t bytes) { taken_ -= std::min(bytes, taken_); }

bool MemoryBudget::hold_image(size_t bytes) {
  // Drop the old image before testing: with limit 100 and only its 60 held, a new 70 fits.
  image_ = 0;
  if (!allows(bytes)) return false;
  image_ = bytes;
  return true;
}

}  // namespace orva
