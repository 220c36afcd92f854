// VM memory: the one contiguous byte array that holds the program image, its
// zero area and its stack area, addressed by 32-bit VM addresses.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "vm/vm_memory_scratch.h"

namespace orva {

// The whole 32-bit address space is reserved as one private mapping, with a
// guard tail wide enough for the longest access (a 20-byte instruction or an
// 8-byte value at address 0xFFFFFFFF). Pages materialise only when touched, so
// the reservation costs nothing, and any address an image can form lands
// inside memory the runtime owns. Addresses at or beyond `size()` are outside
// the image's memory: reads there see zeros (or what an earlier stray write
// left), writes stay in that scratch space and never reach other host memory.
// What the scratch space can make resident is bounded (vm_memory_scratch.h):
// past SCRATCH_BUDGET_BYTES its oldest pages are dropped.
class VmMemory {
 public:
  static constexpr uint64_t ADDRESS_SPACE = uint64_t{1} << 32;
  static constexpr uint64_t GUARD_BYTES = 4096;
  // The mapping: the address space and a guard tail of one scratch chunk.
  static constexpr uint64_t MAPPING_BYTES = ADDRESS_SPACE + SCRATCH_CHUNK_BYTES;
  static_assert(SCRATCH_CHUNK_BYTES >= GUARD_BYTES);

  VmMemory() = default;
  ~VmMemory();
  VmMemory(const VmMemory&) = delete;
  VmMemory& operator=(const VmMemory&) = delete;

  // Reserves the address space and records `size` as the image's memory size;
  // every byte reads as zero (what an earlier allocate held is dropped) and
  // costs nothing until touched, and the scratch space beyond it starts empty. Returns false when the
  // reservation fails (the memory is then unusable).
  bool allocate(uint32_t size);
  bool allocated() const { return base_ != nullptr; }

  uint8_t* base() const { return base_; }

  // The `count` bytes at `address` are about to be written whole (an image's
  // body read from its file): they are backed by large pages where the
  // system offers them, so that filling them costs few page faults.
  void expect_whole_write(uint32_t address, uint64_t count) const;
  uint32_t size() const { return size_; }

  // Chunks of scratch space dropped to stay within the budget since the
  // last allocate (0 when the scratch space is not bounded).
  uint64_t scratch_chunks_dropped() const { return scratch_ ? scratch_->closed.load() : 0; }
  // Where the bounded scratch space starts, or ADDRESS_SPACE when it is not
  // bounded (the fault handler could not be installed).
  uint64_t scratch_begin() const { return scratch_ ? scratch_->begin.load() : ADDRESS_SPACE; }

  // Host pointer for a VM address; valid for reads and writes of up to
  // GUARD_BYTES bytes from any 32-bit address.
  uint8_t* at(uint32_t address) const { return base_ + address; }

  template <typename T>
  T load(uint32_t address) const {
    T v;
    std::memcpy(&v, base_ + address, sizeof(T));
    return v;
  }
  template <typename T>
  void store(uint32_t address, T v) const {
    std::memcpy(base_ + address, &v, sizeof(T));
  }

 private:
  uint8_t* base_ = nullptr;
  uint32_t size_ = 0;
  std::unique_ptr<ScratchArea> scratch_;  // null: the scratch space is not bounded
};

}  // namespace orva
