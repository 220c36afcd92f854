/*
 * Adds up the bytes the bitmaps hold and decides whether more fit, leaving the decision to the
 * shared budget once one is attached.
 */
#include "graphics/bitmap_budget.h"

#include "graphics/bitmap.h"

namespace orva {

size_t bitmap_bytes_in_use(const BitmapTable& table) {
  size_t total = 0;
  for (uint32_t h = 0; h < table.count && h < MAX_BITMAPS; ++h) {
    const Bitmap& b = table.slots[h];
    if (b.pixels) total += size_t{b.line_length} * b.physical_height;
    if (b.key_mask) total += size_t{b.physical_width} * b.physical_height;
  }
  return total;
}

void share_memory_budget(BitmapTable& table, MemoryBudget& budget) {
  budget.count_also([](const void* holder) { return bitmap_bytes_in_use(*static_cast<const BitmapTable*>(holder)); },
                    &table);
  table.budget = &budget;
}

bool bitmap_budget_allows(const BitmapTable& table, size_t more) {
  if (table.budget) return table.budget->allows(more);
  const size_t budget = machine_memory_budget();
  const size_t used = bitmap_bytes_in_use(table);
  // Checking used first keeps the unsigned subtraction from wrapping: with budget 100 and used
  // 120, budget - used would be huge and let nearly anything through.
  return used <= budget && more <= budget - used;
}

}  // namespace orva
