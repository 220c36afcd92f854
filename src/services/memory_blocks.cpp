#include "services/memory_blocks.h"

#include <new>

#include "dispatch/service_numbers.h"
#include "dispatch/user_message.h"
#include "runtime/runtime.h"

namespace orva {

BlockAllocResult block_alloc(BlockTable& table, uint32_t size) {
  const uint32_t count = table.count();
  if (count >= BlockTable::MAX_BLOCKS) return {0, BlockAllocStatus::TableFull};

  uint32_t index = 1;
  while (index < count && table.entry(index).data) ++index;

  // new[] of 0 elements gives a distinct, valid pointer: a size-0 block is a
  // real entry that only ever addresses no bytes.
  uint8_t* memory = new (std::nothrow) uint8_t[size];
  if (!memory) return {0, BlockAllocStatus::NoMemory};

  MemoryBlock& block = table.entry(index);
  block.data.reset(memory);
  block.size = size;
  if (index == count) table.set_count(count + 1);
  return {index, BlockAllocStatus::Ok};
}

void block_free(BlockTable& table, uint32_t index) {
  if (index == 0 || index >= table.count() || !table.entry(index).data) return;
  MemoryBlock& block = table.entry(index);
  block.data.reset();
  block.size = 0;
  if (index + 1 == table.count()) {
    uint32_t count = index;
    while (count > 1 && !table.entry(count - 1).data) --count;
    table.set_count(count);
  }
}

namespace {

void block_alloc_service(Runtime& rt) {
  Machine& m = rt.machine;
  const BlockAllocResult r = block_alloc(m.blocks, m.regs.d(reg::P1));
  if (r.status == BlockAllocStatus::TableFull) show_user_message(rt, "AllCnt");
  m.regs.set_d(reg::P1, r.index);
}

void block_free_service(Runtime& rt) { block_free(rt.machine.blocks, rt.machine.regs.d(reg::P1)); }

}  // namespace

void register_memory_block_services(ServiceTable& table) {
  table.set(SVC_BLOCK_ALLOC, block_alloc_service);
  table.set(SVC_BLOCK_FREE, block_free_service);
}

}  // namespace orva
