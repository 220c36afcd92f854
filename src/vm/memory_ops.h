// Data movement: register moves, loads and stores in every addressing mode,
// frame-relative accesses, the call stack and the data stack, register-range
// save and restore, and the register-pointer instructions. None of these
// changes the ConditionWord or depends on signed_mode.
#pragma once

#include <cstdint>
#include <cstring>

#include "vm/exec_core.h"

namespace orva {

// ---- Register moves ------------------------------------------------------------------

template <typename T>
ORVA_INLINE void move_reg(Cpu& c, const Operands<Form::R_R>& o) {
  rset<T>(c, o.rd, rget<T>(c, o.rs));
}

template <typename T>
ORVA_INLINE void exchange_reg(Cpu& c, const Operands<Form::R_R>& o) {
  const T a = rget<T>(c, o.rd);
  const T b = rget<T>(c, o.rs);
  rset<T>(c, o.rd, b);
  rset<T>(c, o.rs, a);
}

template <typename From, typename To>
ORVA_INLINE void move_zero_extend(Cpu& c, const Operands<Form::R_R>& o) {
  rset<To>(c, o.rd, rget<From>(c, o.rs));
}

template <typename T, typename O>
ORVA_INLINE void load_immediate(Cpu& c, const O& o) {
  rset<T>(c, o.rd, static_cast<T>(o.imm));
}

// 118: D[rd] <- FP + I16 sign-extended.
ORVA_INLINE void frame_slot_address(Cpu& c, const Operands<Form::R_S16>& o) { set_D(c, o.rd, D(c, reg::FP) + o.imm); }

// ---- Loads and stores of 8-, 16- and 32-bit registers ---------------------------------

// The address of a load or store: D[rs], FP + D[rs], with or without I32(4);
// I32(2); FP + I16(2).
enum class Base : uint8_t { RS, FP_RS };

template <Base B, typename O>
ORVA_INLINE uint32_t rs_address(const Cpu& c, const O& o) {
  uint32_t a = D(c, o.rs);
  if constexpr (B == Base::FP_RS) a += D(c, reg::FP);
  if constexpr (O::form == Form::R_R_I32) a += o.imm;
  return a;
}

template <typename T, Space S, Base B, typename O>
ORVA_INLINE void load_rs(Cpu& c, const O& o) {
  rset<T>(c, o.rd, load_from<T, S>(c, rs_address<B>(c, o)));
}
template <typename T, Space S, Base B, typename O>
ORVA_INLINE void store_rs(Cpu& c, const O& o) {
  store_to<T, S>(c, rs_address<B>(c, o), rget<T>(c, o.rd));
}

// Store, then advance D[rs] by the width (80..82, 112..114).
template <typename T, typename O>
ORVA_INLINE void store_advance(Cpu& c, const O& o) {
  store<T>(c, rs_address<Base::RS>(c, o), rget<T>(c, o.rd));
  set_D(c, o.rs, D(c, o.rs) + sizeof(T));
}
// Step D[rs] back by the width, then load (83..85, 115..117).
template <typename T, typename O>
ORVA_INLINE void retreat_load(Cpu& c, const O& o) {
  set_D(c, o.rs, D(c, o.rs) - sizeof(T));
  rset<T>(c, o.rd, load<T>(c, rs_address<Base::RS>(c, o)));
}

// The address of the absolute forms (I32(2)) and of the frame forms (FP +
// I16(2) sign-extended).
ORVA_INLINE uint32_t absolute_address(const Cpu&, const Operands<Form::R_A32>& o) { return o.addr; }
ORVA_INLINE uint32_t frame_address(const Cpu& c, const Operands<Form::R_S16>& o) { return D(c, reg::FP) + o.imm; }

template <typename T, Space S>
ORVA_INLINE void load_absolute(Cpu& c, const Operands<Form::R_A32>& o) {
  rset<T>(c, o.rd, load_from<T, S>(c, absolute_address(c, o)));
}
template <typename T, Space S>
ORVA_INLINE void store_absolute(Cpu& c, const Operands<Form::R_A32>& o) {
  store_to<T, S>(c, absolute_address(c, o), rget<T>(c, o.rd));
}
template <typename T>
ORVA_INLINE void load_frame(Cpu& c, const Operands<Form::R_S16>& o) {
  rset<T>(c, o.rd, load<T>(c, frame_address(c, o)));
}
template <typename T>
ORVA_INLINE void store_frame(Cpu& c, const Operands<Form::R_S16>& o) {
  store<T>(c, frame_address(c, o), rget<T>(c, o.rd));
}

// ---- Register ranges (120..122): the bytes rd..rs ------------------------------------

ORVA_INLINE void clear_range(Cpu& c, const Operands<Form::R_R>& o) {
  if (o.rs < o.rd) return;
  std::memset(c.regs + o.rd, 0, o.rs - o.rd + 1);
}

// n = (rs - rd + 1) modulo 65536: rs below rd gives a long range, which stays
// inside the padded register file and wraps in VM memory.
ORVA_INLINE uint32_t range_length(const Operands<Form::R_R>& o) { return (o.rs - o.rd + 1) & 0xFFFF; }

ORVA_INLINE void save_range(Cpu& c, const Operands<Form::R_R>& o) {
  const uint32_t n = range_length(o);
  const uint32_t sp = D(c, reg::SP);
  copy_to_vm(c, sp, c.regs + o.rd, n);
  // The range may include SP itself: read SP again after the copy.
  set_D(c, reg::SP, D(c, reg::SP) + n);
}
ORVA_INLINE void restore_range(Cpu& c, const Operands<Form::R_R>& o) {
  const uint32_t n = range_length(o);
  const uint32_t sp = D(c, reg::SP) - n;
  set_D(c, reg::SP, sp);
  copy_from_vm(c, sp, c.regs + o.rd, n);
}

// ---- Call stack (145..150, 255/45, 255/46) -----------------------------------------------

// Bytes travel in 16-bit slots.
template <typename T>
ORVA_INLINE void push_reg(Cpu& c, const Operands<Form::R>& o) {
  if constexpr (sizeof(T) == 1)
    call_push<uint16_t>(c, rget<uint8_t>(c, o.rd));
  else
    call_push<T>(c, rget<T>(c, o.rd));
}
template <typename T>
ORVA_INLINE void pop_reg(Cpu& c, const Operands<Form::R>& o) {
  if constexpr (sizeof(T) == 1)
    rset<uint8_t>(c, o.rd, static_cast<uint8_t>(call_pop<uint16_t>(c)));
  else
    rset<T>(c, o.rd, call_pop<T>(c));
}

// ---- Register-pointer instructions (254/16..33) --------------------------------------
// p = X.lo is a byte register holding a register offset; v = X.hi is the data
// register. The pointer wraps within 0..255.

enum class PointerStep : uint8_t { PRE_DECREMENT, NONE, POST_INCREMENT };

template <typename T, PointerStep STEP, bool IS_LOAD>
ORVA_INLINE void register_pointer(Cpu& c, const Operands<Form::S_HL>& o) {
  constexpr uint8_t step = sizeof(T);
  if constexpr (STEP == PointerStep::PRE_DECREMENT) c.regs[o.lo] = static_cast<uint8_t>(c.regs[o.lo] - step);
  const uint32_t target = c.regs[o.lo];
  if constexpr (IS_LOAD)
    rset<T>(c, o.hi, rget<T>(c, target));
  else
    rset<T>(c, target, rget<T>(c, o.hi));
  if constexpr (STEP == PointerStep::POST_INCREMENT) c.regs[o.lo] = static_cast<uint8_t>(c.regs[o.lo] + step);
}

// ---- Data stack (254/34..66, 97..102; 255/81..91) ----------------------------------------
// Bytes travel in 16-bit slots. A push lowers DSP before its source is read; a
// pop reads at DSP, forms the destination, writes, then raises DSP.

template <typename T>
using Slot = std::conditional_t<sizeof(T) == 1, uint16_t, T>;

template <typename T, typename O>
ORVA_INLINE void data_push_imm(Cpu& c, const O& o) {
  data_push<T>(c, static_cast<T>(o.imm));
}

// Push M at an address form (the address is formed after DSP moves).
template <typename T, AddressForm A>
ORVA_INLINE void data_push_at(Cpu& c, const uint8_t* code) {
  const uint32_t dsp = data_lower(c, sizeof(Slot<T>));
  store<Slot<T>>(c, dsp, static_cast<Slot<T>>(load<T>(c, form_address<A>(c, code).address)));
}

// Pop into M at an address form; a byte pop stores the slot's low byte.
template <typename T, AddressForm A>
ORVA_INLINE void data_pop_at(Cpu& c, const uint8_t* code) {
  const Slot<T> v = data_top<Slot<T>>(c);
  store<T>(c, form_address<A>(c, code).address, static_cast<T>(v));
  data_raise(c, sizeof(Slot<T>));
}

template <typename T>
ORVA_INLINE void data_push_reg(Cpu& c, const Operands<Form::S_X>& o) {
  const uint32_t dsp = data_lower(c, sizeof(Slot<T>));
  store<Slot<T>>(c, dsp, static_cast<Slot<T>>(rget<T>(c, o.x)));
}
template <typename T>
ORVA_INLINE void data_pop_reg(Cpu& c, const Operands<Form::S_X>& o) {
  // The register is written before DSP rises: a pop into DSP's own bytes
  // leaves the popped value raised by the slot size.
  const Slot<T> v = data_top<Slot<T>>(c);
  rset<T>(c, o.x, static_cast<T>(v));
  data_raise(c, sizeof(Slot<T>));
}

// ---- 64-bit loads and stores (opcode 255) ------------------------------------------------
// Q[X.hi] is the data register, D[X.lo] the address register.

template <bool FRAME, typename O>
ORVA_INLINE uint32_t lo_address(const Cpu& c, const O& o) {
  uint32_t a = D(c, o.lo);
  if constexpr (FRAME) a += D(c, reg::FP);
  if constexpr (O::form == Form::S_HL_I32) a += o.imm;
  return a;
}
template <bool FRAME, typename O>
ORVA_INLINE void load64(Cpu& c, const O& o) {
  rset<uint64_t>(c, o.hi, load<uint64_t>(c, lo_address<FRAME>(c, o)));
}
template <bool FRAME, typename O>
ORVA_INLINE void store64(Cpu& c, const O& o) {
  store<uint64_t>(c, lo_address<FRAME>(c, o), rget<uint64_t>(c, o.hi));
}
template <typename O>
ORVA_INLINE void store64_advance(Cpu& c, const O& o) {
  store<uint64_t>(c, lo_address<false>(c, o), rget<uint64_t>(c, o.hi));
  set_D(c, o.lo, D(c, o.lo) + 8);
}
template <typename O>
ORVA_INLINE void retreat_load64(Cpu& c, const O& o) {
  set_D(c, o.lo, D(c, o.lo) - 8);
  rset<uint64_t>(c, o.hi, load<uint64_t>(c, lo_address<false>(c, o)));
}

// Whole-word register X with an absolute address or a frame offset at I32(4).
template <bool FRAME, typename O>
ORVA_INLINE uint32_t x_address(const Cpu& c, const O& o) {
  if constexpr (FRAME)
    return D(c, reg::FP) + o.imm;
  else
    return o.addr;
}
template <bool FRAME, typename O>
ORVA_INLINE void load64_x(Cpu& c, const O& o) {
  rset<uint64_t>(c, o.x, load<uint64_t>(c, x_address<FRAME>(c, o)));
}
template <bool FRAME, typename O>
ORVA_INLINE void store64_x(Cpu& c, const O& o) {
  store<uint64_t>(c, x_address<FRAME>(c, o), rget<uint64_t>(c, o.x));
}

ORVA_INLINE void load_immediate64(Cpu& c, const Operands<Form::S_X_I64>& o) { rset<uint64_t>(c, o.x, o.imm); }

ORVA_INLINE void push64(Cpu& c, const Operands<Form::S_X>& o) { call_push<uint64_t>(c, rget<uint64_t>(c, o.x)); }
ORVA_INLINE void pop64(Cpu& c, const Operands<Form::S_X>& o) { rset<uint64_t>(c, o.x, call_pop<uint64_t>(c)); }

}  // namespace orva
