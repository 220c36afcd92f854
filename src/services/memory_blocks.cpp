/*
 * Allocates and frees host memory blocks through the machine's BlockTable, and exposes both
 * operations as service rows. A handler reads its argument from D3C, calls block_alloc or
 * block_free, and the allocating one writes the resulting index back to the same cell. Both
 * operations share the table's block count and its optional memory budget, so bytes taken for a
 * block go back exactly once, when it is freed or when its allocation fails.
 */
#include "services/memory_blocks.h"

#include <cstdio>
#include <new>

#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "dispatch/user_message.h"
#include "runtime/runtime.h"

namespace orva {

BlockAllocResult block_alloc(BlockTable& table, uint32_t size) {
  const uint32_t count = table.count();
  // Checked first because it also bounds the search: index ends at most at count, so entry(index)
  // stays below MAX_BLOCKS.
  if (count >= BlockTable::MAX_BLOCKS) return {0, BlockAllocStatus::TableFull};

  uint32_t index = 1;
  while (index < count && table.entry(index).data) ++index;

  MemoryBudget* budget = table.budget();
  if (budget && !budget->take(size)) return {0, BlockAllocStatus::OverBudget};
  // new[] of 0 elements gives a distinct, valid pointer: a size-0 block is a
  // real entry that only ever addresses no bytes.
  uint8_t* memory = new (std::nothrow) uint8_t[size];
  if (!memory) {
    // The budget was charged before the allocation, so a failed one must undo the charge.
    if (budget) budget->give_back(size);
    return {0, BlockAllocStatus::NoMemory};
  }

  MemoryBlock& block = table.entry(index);
  block.data.reset(memory);
  block.size = size;
  if (index == count) table.set_count(count + 1);
  return {index, BlockAllocStatus::Ok};
}

void block_free(BlockTable& table, uint32_t index) {
  if (index == 0 || index >= table.count() || !table.entry(index).data) return;
  MemoryBlock& block = table.entry(index);
  // Must come before the size is cleared, or 0 bytes would be given back.
  if (MemoryBudget* budget = table.budget()) budget->give_back(block.size);
  block.data.reset();
  block.size = 0;
  if (index + 1 == table.count()) {
    // With count 5 and entries 2 and 3 already empty, freeing 4 lowers the count to 2 if entry 1
    // is in use. It stops at 1, keeping entry 0 counted.
    uint32_t count = index;
    while (count > 1 && !table.entry(count - 1).data) --count;
    table.set_count(count);
  }
}

namespace {

using namespace cell;

namespace block_regs {
constexpr ServiceParam SIZE = arg(D3C, "size in bytes", "0 is allowed");
constexpr ServiceParam INDEX = result(D3C, "block index", "0 on failure");
constexpr ServiceParams ALLOC_PARAMS{SIZE, INDEX};
constexpr ServiceParam FREED = arg(D3C, "block index");
constexpr ServiceParams FREE_PARAMS{FREED};
}  // namespace block_regs

void svc_block_alloc(Runtime& rt) {
  using namespace block_regs;
  const ServiceCall c(rt.machine);
  BlockTable& blocks = rt.machine.blocks;
  const uint32_t size = c.get(SIZE);
  const BlockAllocResult r = block_alloc(blocks, size);
  if (r.status == BlockAllocStatus::TableFull) show_user_message(rt, "AllCnt");
  // The flag lives in the table, so later refusals stay silent, while AllCnt is shown on every
  // call that finds the table full.
  if (r.status == BlockAllocStatus::OverBudget && !blocks.refusal_reported) {
    blocks.refusal_reported = true;
    // OverBudget is returned only when a budget exists, so the pointer is not null here.
    const MemoryBudget& budget = *blocks.budget();
    std::fprintf(stderr,
                 "orva: a memory block of %u bytes was refused: the game would hold more than its %zu MiB of "
                 "memory (%zu MiB in use)\n",
                 size, budget.limit() >> 20, budget.used() >> 20);
  }
  c.set(INDEX, r.index);
}

void svc_block_free(Runtime& rt) { block_free(rt.machine.blocks, ServiceCall(rt.machine).get(block_regs::FREED)); }

constexpr ServiceRow ROWS[] = {
    {.number = SVC_BLOCK_ALLOC,
     .handler = svc_block_alloc,
     .params = block_regs::ALLOC_PARAMS,
     .summary = "Allocates a memory block (contents undefined) for a segment register to name; the lowest free "
                "index is reused first.",
     .edges = "0 when memory runs out or the game's memory budget would be passed (said once on standard error), "
              "and with the message AllCnt once 15000 entries have been handed out (even "
              "if some below were freed)."},
    {.number = SVC_BLOCK_FREE,
     .handler = svc_block_free,
     .params = block_regs::FREE_PARAMS,
     .summary = "Frees a memory block.",
     .edges = "0, an unknown or an already freed index does nothing. Segment registers that still name the block "
              "then name no bytes."},
};

}  // namespace

ServiceRows memory_block_service_rows() { return ROWS; }

}  // namespace orva
