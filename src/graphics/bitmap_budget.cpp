/*
 * Refuses bitmaps that would take too much memory: the table's current bytes are summed afresh on
 * each query, and bitmap_create asks before it allocates.
 */
#include "graphics/bitmap_budget.h"

#include <unistd.h>

#include <algorithm>

#include "graphics/bitmap.h"

namespace orva {

size_t machine_bitmap_budget() {
  static const size_t budget = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    // A failed sysconf gives -1, which counts as 0 bytes here, so the minimum applies.
    const size_t physical = pages > 0 && page_size > 0 ? size_t(pages) * size_t(page_size) : 0;
    return std::max(physical / 2, MIN_BITMAP_BUDGET);
  }();
  return budget;
}

size_t bitmap_bytes_in_use(const BitmapTable& table) {
  size_t total = 0;
  for (uint32_t h = 0; h < table.count && h < MAX_BITMAPS; ++h) {
    const Bitmap& b = table.slots[h];
    // A 100 x 50 bitmap counts 20000 bytes, plus 5000 with a key mask.
    if (b.pixels) total += size_t{b.line_length} * b.physical_height;
    if (b.key_mask) total += size_t{b.physical_width} * b.physical_height;
  }
  return total;
}

bool bitmap_budget_allows(const BitmapTable& table, size_t more) {
  const size_t budget = table.pixel_budget != 0 ? table.pixel_budget : machine_bitmap_budget();
  const size_t used = bitmap_bytes_in_use(table);
  // Testing `used` first keeps the unsigned subtraction from wrapping; `used + more` could
  // overflow.
  return used <= budget && more <= budget - used;
}

}  // namespace orva
