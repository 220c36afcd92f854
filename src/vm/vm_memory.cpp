#include "vm/vm_memory.h"

#include <sys/mman.h>

namespace orva {

VmMemory::~VmMemory() {
  if (base_) munmap(base_, ADDRESS_SPACE + GUARD_BYTES);
}

bool VmMemory::allocate(uint32_t size) {
  if (!base_) {
    void* p = mmap(nullptr, ADDRESS_SPACE + GUARD_BYTES, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    base_ = static_cast<uint8_t*>(p);
  }
  size_ = size;
  return true;
}

}  // namespace orva
