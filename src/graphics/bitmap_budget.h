// The memory bitmaps may hold. Each bitmap may be up to 2 GiB, and 99 of
// them would ask for far more than any machine has; a bitmap whose pixels
// would pass the budget is refused like one whose pixels cannot be
// allocated. In a runtime the bitmaps share the game's memory budget with
// its image and memory blocks (vm/memory_budget.h); a table on its own has
// the machine's budget to itself.
#pragma once

#include <cstddef>

#include "vm/memory_budget.h"

namespace orva {

struct BitmapTable;

// The bytes of pixels and key masks held by the table's bitmaps, the screen
// included.
size_t bitmap_bytes_in_use(const BitmapTable& table);

// Makes the table's bitmaps count against `budget`, beside what else holds
// it; the budget counts them through bitmap_bytes_in_use.
void share_memory_budget(BitmapTable& table, MemoryBudget& budget);

// True when `more` bytes of pixels fit within the table's budget beside
// everything it already counts.
bool bitmap_budget_allows(const BitmapTable& table, size_t more);

}  // namespace orva
