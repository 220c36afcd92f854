#include "vm/vm_memory.h"

#include <sys/mman.h>

namespace orva {

VmMemory::~VmMemory() {
  // Unregistering comes first, so that the handler's table no longer offers an area whose mapping
  // is gone.
  if (scratch_) scratch_unregister(*scratch_);
  if (base_) munmap(base_, MAPPING_BYTES);
}

bool VmMemory::allocate(uint32_t size) {
  // Memory that held an earlier image is dropped, so that all of it reads as
  // zeros again, as a fresh mapping does.
  if (base_) ::madvise(base_, MAPPING_BYTES, MADV_DONTNEED);
  if (!base_) {
    void* p = mmap(nullptr, MAPPING_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    base_ = static_cast<uint8_t*>(p);
    auto scratch = std::make_unique<ScratchArea>();
    scratch->base = base_;
    scratch->end = MAPPING_BYTES;
    if (scratch_register(*scratch)) scratch_ = std::move(scratch);
  }
  // Without the bound the whole mapping stays open, as it was made.
  if (scratch_ && !scratch_reset(*scratch_, size)) {
    scratch_unregister(*scratch_);
    scratch_.reset();
    mprotect(base_, MAPPING_BYTES, PROT_READ | PROT_WRITE);
  }
  size_ = size;
  return true;
}

void VmMemory::expect_whole_write(uint32_t address, uint64_t count) const {
  constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
  const auto first = reinterpret_cast<uintptr_t>(base_ + address);
  const uintptr_t begin = (first + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
  const uintptr_t end = (first + count) & ~(LARGE_PAGE - 1);
  if (base_ && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace orva
