// Memory for compiled code: one shared-memory object mapped twice, once
// readable and writable (where code is written) and once readable and
// executable (where it runs), so that no page is ever writable and executable
// at once. The area has a fixed capacity and is handed out from its start;
// when it is full the owner flushes it whole (every block compiled into it
// is then gone) and starts again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <asmjit/core.h>

namespace orva::jit {

class CodeMemory {
 public:
  // The default capacity of the code cache.
  static constexpr size_t DEFAULT_CAPACITY = size_t{32} << 20;

  // Maps `capacity` bytes (rounded up to whole pages) both ways; nullptr when
  // the system refuses a shared-memory object or an executable mapping (the
  // caller then runs everything in the interpreter).
  static std::unique_ptr<CodeMemory> create(size_t capacity = DEFAULT_CAPACITY);
  ~CodeMemory();
  CodeMemory(const CodeMemory&) = delete;
  CodeMemory& operator=(const CodeMemory&) = delete;

  // Copies the code `code` holds into the area, relocated to where it will
  // run, and returns that address; nullptr when the area lacks room (flush it
  // and compile again) or the code cannot be relocated.
  const void* place(asmjit::CodeHolder& code);

  // Forgets everything placed so far. Only the caller that enters compiled
  // code may flush, and only while none of it is running.
  void flush() { used_ = 0; }

  size_t capacity() const { return capacity_; }
  size_t used() const { return used_; }
  // Whether `address` lies in the executable view.
  bool holds(const void* address) const {
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto base = reinterpret_cast<uintptr_t>(executable_);
    return a >= base && a - base < capacity_;
  }

 private:
  CodeMemory(uint8_t* writable, const uint8_t* executable, size_t capacity)
      : writable_(writable), executable_(executable), capacity_(capacity) {}

  uint8_t* writable_;
  const uint8_t* executable_;
  size_t capacity_;
  size_t used_ = 0;
};

}  // namespace orva::jit
