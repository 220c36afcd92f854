// The table of memory blocks the image addresses through its segment
// registers. Entry 0 is VM memory; the other entries are host blocks handed
// out by the block services. Every block records its size, so that an access
// through a segment register can be confined to the block it names.
#pragma once

#include <cstdint>
#include <memory>

#include "vm/memory_budget.h"
#include "vm/vm_memory.h"

namespace orva {

struct MemoryBlock {
  std::unique_ptr<uint8_t[]> data;  // empty entry when null
  uint32_t size = 0;
};

class BlockTable {
 public:
  static constexpr uint32_t MAX_BLOCKS = 15000;

  // The blocks' bytes count against `budget` (none: not counted).
  explicit BlockTable(MemoryBudget* budget = nullptr) : blocks_(new MemoryBlock[MAX_BLOCKS]), budget_(budget) {}

  // Entry 0 becomes VM memory; `count` becomes 1.
  void attach_vm_memory(const VmMemory* memory) {
    vm_ = memory;
    count_ = 1;
  }

  // Host address of `width` bytes at `offset` inside block `index`, or nullptr
  // when the index names no block or the bytes do not lie wholly inside it.
  // Block 0 is VM memory, which covers every 32-bit offset (see VmMemory).
  uint8_t* resolve(uint32_t index, uint32_t offset, uint32_t width) const {
    if (index == 0) return vm_->at(offset);
    if (index >= count_) return nullptr;
    const MemoryBlock& b = blocks_[index];
    if (!b.data || uint64_t{offset} + width > b.size) return nullptr;
    return b.data.get() + offset;
  }

  // Number of bytes from `offset` to the end of block `index` (0 when the
  // index names no block or the offset lies past its end). For VM memory this
  // is the distance to the end of the 32-bit address space.
  uint64_t available(uint32_t index, uint32_t offset) const {
    if (index == 0) return VmMemory::ADDRESS_SPACE - offset;
    if (index >= count_ || !blocks_[index].data || offset > blocks_[index].size) return 0;
    return blocks_[index].size - offset;
  }

  uint32_t count() const { return count_; }
  void set_count(uint32_t n) { count_ = n; }
  MemoryBlock& entry(uint32_t index) { return blocks_[index]; }
  const MemoryBlock& entry(uint32_t index) const { return blocks_[index]; }
  const VmMemory* vm_memory() const { return vm_; }
  MemoryBudget* budget() const { return budget_; }
  // Whether a refused block has been named on standard error.
  bool refusal_reported = false;

 private:
  std::unique_ptr<MemoryBlock[]> blocks_;
  const VmMemory* vm_ = nullptr;
  MemoryBudget* budget_ = nullptr;
  uint32_t count_ = 0;
};

}  // namespace orva
