// Memory arguments of service calls. A service names memory by a far address
// (a selector register choosing SEG0, SEG1 or SEG2, plus an offset register),
// by a segment-0 address, or by a VM address. Each resolves to the host bytes
// from the offset to the end of the block it names, so that no service can
// reach past a block:
//   - a selector above 2, a segment register naming an empty, freed or
//     out-of-range block, or an offset at or past the block's end gives an
//     empty range: reading it sees no bytes (an empty string), writing to it
//     stores nothing;
//   - an access whose count reaches past the block's end is cut to the bytes
//     inside the block;
//   - a text with no 0 byte inside its block ends at the block's end.
// Block 0, VM memory, ends where the image's memory ends (image, zero area
// and stack area): the scratch space the address-space reservation keeps
// beyond it is never reached by a service, so that no count, however large,
// can make a service touch gigabytes of memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "vm/machine.h"

namespace orva {

struct HostBytes {
  uint8_t* data = nullptr;
  uint64_t size = 0;  // bytes available from data to the end of the block
  bool empty() const { return size == 0; }
};

inline HostBytes block_bytes(const Machine& m, uint32_t block, uint32_t offset) {
  if (block == 0) {
    const VmMemory* vm = m.blocks.vm_memory();
    if (!vm || !vm->allocated() || offset >= vm->size()) return {};
    return {vm->at(offset), uint64_t{vm->size()} - offset};
  }
  const uint64_t n = m.blocks.available(block, offset);
  if (n == 0) return {};
  return {m.blocks.entry(block).data.get() + offset, n};
}

// far (B[selector_reg], D[offset_reg])
inline HostBytes far_bytes(const Machine& m, uint32_t selector_reg, uint32_t offset_reg) {
  const uint8_t selector = m.regs.b(selector_reg);
  if (selector > 2) return {};
  return block_bytes(m, m.regs.d(selector * 4), m.regs.d(offset_reg));
}

// SEG0:D[offset_reg]
inline HostBytes seg0_bytes(const Machine& m, uint32_t offset_reg) {
  return block_bytes(m, m.regs.d(0), m.regs.d(offset_reg));
}

// VM D[offset_reg]
inline HostBytes vm_bytes(const Machine& m, uint32_t offset_reg) { return block_bytes(m, 0, m.regs.d(offset_reg)); }

// The bytes of `b` from `skip` on (empty when `skip` reaches its end).
inline HostBytes bytes_after(HostBytes b, uint64_t skip) {
  if (skip >= b.size) return {};
  return {b.data + skip, b.size - skip};
}

// The zero-terminated text at the start of `b`; a text with no 0 byte before
// the end of its block ends at the block's end.
inline std::string_view bytes_string(HostBytes b, uint64_t max_len = UINT64_MAX) {
  if (b.empty()) return {};
  const uint64_t limit = b.size < max_len ? b.size : max_len;
  const void* z = std::memchr(b.data, 0, limit);
  const uint64_t len = z ? static_cast<uint64_t>(static_cast<const uint8_t*>(z) - b.data) : limit;
  return {reinterpret_cast<const char*>(b.data), len};
}

// Writes `text` and an ending 0 byte at the start of `dst`. A text longer
// than the block allows is cut so that the 0 byte still lies inside the
// block; an empty range receives nothing. `text` may overlap `dst`.
inline void write_text(HostBytes dst, std::string_view text) {
  if (dst.empty()) return;
  const uint64_t n = std::min<uint64_t>(text.size(), dst.size - 1);
  if (n) std::memmove(dst.data, text.data(), n);
  dst.data[n] = 0;
}

}  // namespace orva
