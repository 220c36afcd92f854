// The state one run of the instruction loop works on, and the accessors every
// instruction family shares: registers, VM memory, host blocks, the
// ConditionWord forms, the address forms A0..A4 and the two VM-memory stacks.
//
// Safety rests on the layout of the machine: VM memory maps the whole 32-bit
// address space plus a guard tail, so `mem + address` for any 32-bit address
// and any access up to 8 bytes (or an instruction up to 20 bytes) stays inside
// memory the runtime owns; the register file is padded so that any 16-bit
// offset plus a few hundred bytes stays inside it. Every register offset here
// comes from a byte or a 16-bit word, never from a 32-bit value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vm/exec_forms.h"
#include "vm/machine.h"

// Every handler is folded into the instruction loop: the loop's Cpu then
// never escapes, so the compiler keeps its pointers and the condition state in
// machine registers instead of reloading them after every register store.
#define ORVA_INLINE [[gnu::always_inline]] inline

namespace orva {

struct Cpu {
  Machine& m;
  uint8_t* mem;   // VM memory, block 0 (never changed during a run)
  uint8_t* regs;  // the register file's bytes (likewise)
  int32_t cw;     // ConditionWord, written back to the machine when the run ends
  bool sm;        // signed_mode, likewise
};

// ---- Registers ---------------------------------------------------------------

template <typename T>
ORVA_INLINE T rget(const Cpu& c, uint32_t off) {
  T v;
  std::memcpy(&v, c.regs + off, sizeof(T));
  return v;
}
template <typename T>
ORVA_INLINE void rset(Cpu& c, uint32_t off, T v) {
  std::memcpy(c.regs + off, &v, sizeof(T));
}
ORVA_INLINE uint32_t D(const Cpu& c, uint32_t off) { return rget<uint32_t>(c, off); }
ORVA_INLINE void set_D(Cpu& c, uint32_t off, uint32_t v) { rset<uint32_t>(c, off, v); }
// Reads a register's 32 bits by offset: how Operands::address takes
// register operands.
ORVA_INLINE auto register_value(const Cpu& c) {
  return [&c](uint32_t off) __attribute__((always_inline)) { return D(c, off); };
}

// ---- The host ----------------------------------------------------------------

// The machine's view of the condition state, brought up to date from the
// loop's locals (before a host call and when the run ends).
ORVA_INLINE void write_back_condition(Cpu& c) {
  c.m.cw = c.cw;
  c.m.signed_mode = c.sm;
}

// Every call out to the host goes through here: without a host nothing is
// called; with one, the machine's condition state is up to date during the
// call and is read back after it, since a service may change it.
// `call` must not capture the Cpu: the loop's Cpu never escapes, so that
// its fields stay in machine registers.
template <typename Call>
ORVA_INLINE void call_host(Cpu& c, Call&& call) {
  MachineHost* host = c.m.host;
  if (!host) return;
  write_back_condition(c);
  call(*host);
  c.cw = c.m.cw;
  c.sm = c.m.signed_mode;
}

// ---- VM memory and host blocks -------------------------------------------------

template <typename T>
ORVA_INLINE T load(const Cpu& c, uint32_t address) {
  T v;
  std::memcpy(&v, c.mem + address, sizeof(T));
  return v;
}
template <typename T>
ORVA_INLINE void store(Cpu& c, uint32_t address, T v) {
  std::memcpy(c.mem + address, &v, sizeof(T));
}

// Where a load or store goes: VM memory, or the block named by SEG1 or SEG2
// (looked up at the time of the access; outside a block reads give 0 and
// writes are dropped).
enum class Space : uint8_t { VM, SEG1, SEG2 };

template <typename T, Space S>
ORVA_INLINE T load_from(const Cpu& c, uint32_t address) {
  if constexpr (S == Space::VM)
    return load<T>(c, address);
  else
    return c.m.load_block<T>(D(c, S == Space::SEG1 ? reg::SEG1 : reg::SEG2), address);
}
template <typename T, Space S>
ORVA_INLINE void store_to(Cpu& c, uint32_t address, T v) {
  if constexpr (S == Space::VM)
    store<T>(c, address, v);
  else
    c.m.store_block<T>(D(c, S == Space::SEG1 ? reg::SEG1 : reg::SEG2), address, v);
}

// Copies between the register file and VM memory for register ranges that can
// be up to 64 KiB long: the VM side wraps at 2^32 like every VM address.
ORVA_INLINE void copy_to_vm(Cpu& c, uint32_t address, const uint8_t* src, uint32_t n) {
  const uint64_t first = std::min<uint64_t>(n, VmMemory::ADDRESS_SPACE - address);
  std::memcpy(c.mem + address, src, first);
  std::memcpy(c.mem, src + first, n - first);
}
ORVA_INLINE void copy_from_vm(const Cpu& c, uint32_t address, uint8_t* dst, uint32_t n) {
  const uint64_t first = std::min<uint64_t>(n, VmMemory::ADDRESS_SPACE - address);
  std::memcpy(dst, c.mem + address, first);
  std::memcpy(dst + first, c.mem, n - first);
}

// ---- Widths -----------------------------------------------------------------------

template <typename T>
using Signed = std::make_signed_t<T>;
// Arithmetic type wide enough that no operation on T promotes to `int`.
template <typename T>
using Wide = std::conditional_t<(sizeof(T) < 4), uint32_t, T>;

// ---- ConditionWord forms --------------------------------------------------------

// CW from an 8-, 16- or 32-bit result: the result sign-extended.
template <typename T>
ORVA_INLINE int32_t cw_from(T r) {
  static_assert(sizeof(T) <= 4);
  return static_cast<int32_t>(static_cast<Signed<T>>(r));
}

// The difference of two 8- or 16-bit operands extended to 32 bits (signed or
// unsigned), so that its sign orders them; 32 bits: the wrapped difference.
template <typename T>
ORVA_INLINE int32_t cw_difference(T a, T b, bool sign_extend) {
  if constexpr (sizeof(T) < 4) {
    if (sign_extend) return int32_t{static_cast<Signed<T>>(a)} - int32_t{static_cast<Signed<T>>(b)};
    return int32_t{a} - int32_t{b};
  } else {
    return static_cast<int32_t>(static_cast<uint32_t>(a - b));
  }
}

// CW64 of the 64-bit group (opcode 255): zero for 0, otherwise positive with
// the result's bit 0.
ORVA_INLINE int32_t cw64(uint64_t r) { return r == 0 ? 0 : static_cast<int32_t>(2 | (r & 1)); }

// CW64 of the general instruction: zero for 0, negative when bit 63 is set,
// odd when bit 0 is set.
ORVA_INLINE int32_t cw64_signed(uint64_t r) {
  if (r == 0) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>((r >> 32) & 0x80000000u) | 2u | static_cast<uint32_t>(r & 1));
}

ORVA_INLINE bool cw_zero(int32_t cw) { return cw == 0; }
ORVA_INLINE bool cw_negative(int32_t cw) { return cw < 0; }
ORVA_INLINE bool cw_positive(int32_t cw) { return cw > 0; }
ORVA_INLINE bool cw_odd(int32_t cw) { return (cw & 1) != 0; }

// ---- Address forms A0..A4 (opcode 254 and 255 groups of five) --------------------

struct FormAddress {
  uint32_t address;
  uint32_t length;
};

template <AddressForm A>
ORVA_INLINE FormAddress form_address(const Cpu& c, const uint8_t* code) {
  const Operands<address_form(A)> o(code, code[0]);
  return {o.address(register_value(c)), address_form_length(A)};
}

// ---- Call stack (grows upward at SP) and data stack (grows downward at DSP) -------

template <typename T>
ORVA_INLINE void call_push(Cpu& c, T v) {
  const uint32_t sp = D(c, reg::SP);
  store<T>(c, sp, v);
  set_D(c, reg::SP, sp + sizeof(T));
}
template <typename T>
ORVA_INLINE T call_pop(Cpu& c) {
  const uint32_t sp = D(c, reg::SP) - sizeof(T);
  set_D(c, reg::SP, sp);
  return load<T>(c, sp);
}

// A data-stack push lowers DSP first and then writes at it: the caller forms
// its source after `data_lower` and stores it with `data_store_top`.
ORVA_INLINE uint32_t data_lower(Cpu& c, uint32_t size) {
  const uint32_t dsp = D(c, reg::DSP) - size;
  set_D(c, reg::DSP, dsp);
  return dsp;
}
template <typename T>
ORVA_INLINE void data_push(Cpu& c, T v) {
  store<T>(c, data_lower(c, sizeof(T)), v);
}
template <typename T>
ORVA_INLINE T data_top(const Cpu& c) {
  return load<T>(c, D(c, reg::DSP));
}
ORVA_INLINE void data_raise(Cpu& c, uint32_t size) { set_D(c, reg::DSP, D(c, reg::DSP) + size); }
template <typename T>
ORVA_INLINE T data_pop(Cpu& c) {
  const T v = data_top<T>(c);
  data_raise(c, sizeof(T));
  return v;
}

}  // namespace orva
