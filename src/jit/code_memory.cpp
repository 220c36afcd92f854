/*
 * Holds generated machine code in one memory object mapped twice, writable and executable, so that
 * no single mapping is both. CodeMemory::place writes a block through the first view and returns
 * its address in the second. Blocks are appended and not freed singly; their addresses die with
 * the CodeMemory.
 */
#include "jit/code_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace orva::jit {

namespace {
// Where each placed block starts: a cache line, so blocks share no line.
constexpr size_t BLOCK_ALIGNMENT = 64;
}  // namespace

std::unique_ptr<CodeMemory> CodeMemory::create(size_t capacity) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if (capacity == 0) return nullptr;
  capacity = (capacity + page - 1) / page * page;
  const int fd = ::memfd_create("orva-code", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* writable = MAP_FAILED;
  void* executable = MAP_FAILED;
  // A new memfd is empty, so it gets its size before the views are used. MAP_SHARED makes writes
  // through one view appear in the other.
  if (::ftruncate(fd, static_cast<off_t>(capacity)) == 0) {
    writable = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    executable = ::mmap(nullptr, capacity, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0);
  }
  ::close(fd);  // the mappings keep the object
  if (writable == MAP_FAILED || executable == MAP_FAILED) {
    if (writable != MAP_FAILED) ::munmap(writable, capacity);
    if (executable != MAP_FAILED) ::munmap(executable, capacity);
    return nullptr;
  }
  return std::unique_ptr<CodeMemory>(
      new CodeMemory(static_cast<uint8_t*>(writable), static_cast<const uint8_t*>(executable), capacity));
}

CodeMemory::~CodeMemory() {
  ::munmap(writable_, capacity_);
  ::munmap(const_cast<uint8_t*>(executable_), capacity_);
}

const void* CodeMemory::place(asmjit::CodeHolder& code) {
  const size_t start = (used_ + BLOCK_ALIGNMENT - 1) / BLOCK_ALIGNMENT * BLOCK_ALIGNMENT;
  if (code.flatten() != asmjit::kErrorOk || code.resolveUnresolvedLinks() != asmjit::kErrorOk) return nullptr;
  if (start >= capacity_) return nullptr;
  const uint8_t* run_at = executable_ + start;
  // Relocated for the address the code runs at, not the one it is written to.
  if (code.relocateToBase(reinterpret_cast<uint64_t>(run_at)) != asmjit::kErrorOk) return nullptr;
  // Read after relocation, which can shrink the code. start is below capacity_ here, so the
  // subtraction cannot wrap.
  const size_t size = code.codeSize();
  if (size > capacity_ - start) return nullptr;
  if (code.copyFlattenedData(writable_ + start, size, asmjit::CopySectionFlags::kPadTargetBuffer) != asmjit::kErrorOk)
    return nullptr;
  // The two views are one object: on x86-64 the instruction fetch sees the
  // stores without a cache flush.
  used_ = start + size;
  return run_at;
}

}  // namespace orva::jit
