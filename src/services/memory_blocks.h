// Host memory blocks handed out to the image (services 16 and 17). Entry 0 of
// the BlockTable is VM memory; the image reaches the other entries through
// its segment registers. Each entry records its block's size.
#pragma once

#include <cstdint>

#include "dispatch/service_row.h"
#include "vm/block_table.h"

namespace orva {

struct Runtime;

enum class BlockAllocStatus : uint8_t { Ok, TableFull, NoMemory, OverBudget };

struct BlockAllocResult {
  uint32_t index = 0;  // 0 on failure
  BlockAllocStatus status = BlockAllocStatus::Ok;
};

// Hands out the lowest empty entry below the block count, or the entry at the
// count, which then grows by one. Fails with TableFull once the count has
// reached the table's end, even when lower entries are empty, and with
// NoMemory (nothing changed) when the memory cannot be obtained, and with
// OverBudget (nothing changed) when its bytes would take the table's memory
// budget past its limit. Freeing gives the bytes back. A size of 0
// yields a valid, distinct block. The contents are undefined.
BlockAllocResult block_alloc(BlockTable& table, uint32_t size);

// Releases block `index`; index 0, indices at or above the block count and
// empty entries are ignored. Freeing the highest entry lowers the block
// count past every empty entry below it.
void block_free(BlockTable& table, uint32_t index);

// Service 16 (size D[3C] -> block index D[3C], 0 on failure; the message
// "AllCnt" when the table is used up) and service 17 (block index D[3C]).
ServiceRows memory_block_service_rows();

}  // namespace orva
