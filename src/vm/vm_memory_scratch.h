// The scratch area: the part of VM memory's 4 GiB reservation beyond the
// image's own memory (image, zero area and stack area). An image only gets
// there by mistake (a stray address, recursion past its stack), and without
// a bound such mistakes could make gigabytes resident.
//
// The area is mapped without access. A touch of it faults, and the fault
// handler opens the 64 KiB chunk around the address for reading and writing,
// so that reads and writes there behave as ordinary memory. At most
// SCRATCH_BUDGET_BYTES of chunks are open at a time; past that, each new
// chunk closes (and drops the contents of) the oldest open one. The first
// time that happens one line goes to standard error. The interpreter
// itself checks nothing: the bound costs a fault per chunk, never a test
// per access.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orva {

inline constexpr uint64_t SCRATCH_CHUNK_BYTES = 64 * 1024;
inline constexpr uint64_t SCRATCH_BUDGET_BYTES = uint64_t{64} << 20;
inline constexpr uint32_t SCRATCH_BUDGET_CHUNKS = static_cast<uint32_t>(SCRATCH_BUDGET_BYTES / SCRATCH_CHUNK_BYTES);

// The record of one mapping's scratch area, shared with the fault handler.
// Everything the handler touches is allocated beforehand.
struct ScratchArea {
  uint8_t* base = nullptr;         // the mapping
  std::atomic<uint64_t> begin{0};  // first byte of the area (a chunk boundary)
  uint64_t end = 0;                // the mapping's size
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  uint32_t open_chunks[SCRATCH_BUDGET_CHUNKS] = {};  // in the order they were opened
  uint32_t open_count = 0;
  uint32_t oldest = 0;              // index in open_chunks of the next to close once full
  std::atomic<uint64_t> closed{0};  // chunks closed to stay within the budget
  bool reported = false;
};

// Makes `area` known to the fault handler (installed on first use). False
// when the handler cannot be installed or too many areas are registered:
// the caller then leaves the area open, unbounded.
bool scratch_register(ScratchArea& area);
void scratch_unregister(ScratchArea& area);

// Moves the area's start to `begin` (rounded up to a chunk): memory below
// it is opened, the area from it is closed and its contents dropped.
bool scratch_reset(ScratchArea& area, uint64_t begin);

}  // namespace orva
