// The memory all bitmaps together may hold. Each bitmap may be up to 2 GiB,
// and 99 of them would ask for far more than any machine has; a bitmap whose
// pixels would take the table past the budget is refused like one whose
// pixels cannot be allocated. The budget is half the machine's physical
// memory, at least MIN_BITMAP_BUDGET; docs/writing-games.md states it for
// game authors.
#pragma once

#include <cstddef>

namespace orva {

struct BitmapTable;

inline constexpr size_t MIN_BITMAP_BUDGET = size_t{1} << 30;

// Half the physical memory of this machine, at least MIN_BITMAP_BUDGET.
size_t machine_bitmap_budget();

// The bytes of pixels and key masks held by the table's bitmaps, the screen
// included.
size_t bitmap_bytes_in_use(const BitmapTable& table);

// True when `more` bytes fit within the table's budget (its pixel_budget,
// or the machine's when that is 0) beside what it already holds.
bool bitmap_budget_allows(const BitmapTable& table, size_t more);

}  // namespace orva
