// The general two-operand instruction (opcodes 86 and 87): eight operations,
// four widths and sixteen addressing modes in one opcode word. Mode 15 is
// address arithmetic (into a register, or pushed on the data stack).
//
// Mode 15 with width 2 or 3 has no defined effect: it is a 4-byte
// no-operation, as are the operation values 5..7 of mode 15.
#pragma once

#include <cstdint>
#include <cstring>

#include "vm/exec_core.h"
#include "vm/general_form.h"

namespace orva {

// The destination's CW rule for subtract and compare: exact difference at 8
// and 16 bits (by signed_mode), wrapped at 32, CW64 at 64.
template <typename T>
ORVA_INLINE int32_t general_difference_cw(const Cpu& c, T d, T s) {
  if constexpr (sizeof(T) == 8) return cw64_signed(d - s);
  else return cw_difference(d, s, c.sm);
}
template <typename T>
ORVA_INLINE int32_t general_value_cw(T r) {
  if constexpr (sizeof(T) == 8) return cw64_signed(r);
  else return cw_from(r);
}

// Applies operation `op` to the destination at `dst` (a register or VM memory,
// both host pointers the caller has formed safely) with source `src`.
template <typename T>
ORVA_INLINE void general_apply(Cpu& c, uint8_t op, uint8_t* dst, T src) {
  constexpr bool wide = sizeof(T) == 8;
  T d;
  std::memcpy(&d, dst, sizeof(T));
  T r = d;
  switch (static_cast<GeneralOp>(op)) {
    case GeneralOp::MOV: r = src; break;
    case GeneralOp::ADD:
      r = static_cast<T>(d + src);
      if (wide) c.cw = cw64_signed(r);
      break;
    case GeneralOp::SUB:
      r = static_cast<T>(d - src);
      c.cw = general_difference_cw(c, d, src);
      break;
    case GeneralOp::CMP: c.cw = general_difference_cw(c, d, src); return;
    case GeneralOp::TEST: c.cw = general_value_cw(static_cast<T>(d & src)); return;
    case GeneralOp::AND:
      r = static_cast<T>(d & src);
      c.cw = general_value_cw(r);
      break;
    case GeneralOp::OR:
      r = static_cast<T>(d | src);
      if (wide) c.cw = cw64_signed(r);
      break;
    case GeneralOp::XOR:
      r = static_cast<T>(d ^ src);
      c.cw = general_value_cw(r);
      break;
  }
  std::memcpy(dst, &r, sizeof(T));
}

template <typename T>
ORVA_INLINE T general_immediate(const uint8_t* code, uint32_t at) {
  T v;
  std::memcpy(&v, code + at, sizeof(T));  // an 8-bit immediate is the low byte of its word
  return v;
}

// Modes 0..14 at width T.
template <typename T>
ORVA_INLINE void general_modes(Cpu& c, const uint8_t* code, uint8_t op, uint8_t mode) {
  const uint32_t lo = code[2];
  const uint32_t hi = code[3];
  auto in_reg = [&](uint32_t r) { return c.regs + r; };
  auto in_mem = [&](uint32_t a) { return c.mem + a; };
  switch (mode) {
    case 0: general_apply<T>(c, op, in_reg(lo), load<T>(c, D(c, hi))); return;
    case 1: general_apply<T>(c, op, in_reg(lo), load<T>(c, D(c, hi) + code_u32(code, 4))); return;
    case 2: general_apply<T>(c, op, in_reg(lo), load<T>(c, code_u32(code, 4))); return;
    case 3:
      general_apply<T>(c, op, in_reg(lo), load<T>(c, code_u32(code, 4) + D(c, hi) + code_u32(code, 8)));
      return;
    case 4: general_apply<T>(c, op, in_reg(lo), load<T>(c, D(c, hi) + D(c, code_u16(code, 4)))); return;
    case 5: general_apply<T>(c, op, in_mem(D(c, lo)), rget<T>(c, hi)); return;
    case 6: general_apply<T>(c, op, in_mem(D(c, lo)), general_immediate<T>(code, 4)); return;
    case 7: general_apply<T>(c, op, in_mem(code_u32(code, 4) + D(c, lo)), rget<T>(c, hi)); return;
    case 8:
      general_apply<T>(c, op, in_mem(code_u32(code, 4) + D(c, lo)), general_immediate<T>(code, 8));
      return;
    case 9: general_apply<T>(c, op, in_mem(code_u32(code, 4)), rget<T>(c, lo)); return;
    case 10: general_apply<T>(c, op, in_mem(code_u32(code, 2)), general_immediate<T>(code, 6)); return;
    case 11:
      general_apply<T>(c, op, in_mem(code_u32(code, 4) + code_u32(code, 8) + D(c, lo)), rget<T>(c, hi));
      return;
    case 12:
      general_apply<T>(c, op, in_mem(code_u32(code, 4) + code_u32(code, 8) + D(c, lo)),
                       general_immediate<T>(code, 12));
      return;
    case 13: general_apply<T>(c, op, in_mem(D(c, hi) + D(c, lo)), rget<T>(c, code_u16(code, 4))); return;
    case 14: general_apply<T>(c, op, in_mem(D(c, hi) + D(c, lo)), general_immediate<T>(code, 4)); return;
    default: return;  // mode 15 is handled by general_address
  }
}

// Mode 15: width 0 computes an address into D[lo]; width 1 pushes it on the
// data stack (DSP lowered first).
ORVA_INLINE void general_address(Cpu& c, const uint8_t* code, uint8_t width, uint8_t op) {
  const uint32_t lo = code[2];
  const uint32_t hi = code[3];
  if (width == 0) {
    switch (op) {
      case 0: set_D(c, lo, D(c, hi)); return;
      case 1: set_D(c, lo, code_u32(code, 4) + D(c, hi)); return;
      case 2: set_D(c, lo, code_u32(code, 4)); return;
      case 3: set_D(c, lo, D(c, hi) + code_u32(code, 4) + code_u32(code, 8)); return;
      case 4: set_D(c, lo, D(c, hi) + D(c, code_u16(code, 4))); return;
      default: return;
    }
  }
  if (width == 1) {
    // Operations 0..4 are the address forms A0..A4.
    if (op > 4) return;
    const uint32_t dsp = data_lower(c, 4);
    switch (op) {
      case 0: store<uint32_t>(c, dsp, form_address<AddressForm::A0>(c, code).address); return;
      case 1: store<uint32_t>(c, dsp, form_address<AddressForm::A1>(c, code).address); return;
      case 2: store<uint32_t>(c, dsp, form_address<AddressForm::A2>(c, code).address); return;
      case 3: store<uint32_t>(c, dsp, form_address<AddressForm::A3>(c, code).address); return;
      default: store<uint32_t>(c, dsp, form_address<AddressForm::A4>(c, code).address); return;
    }
  }
}

// Executes one general instruction (its length is general_length's).
ORVA_INLINE void general_instruction(Cpu& c, const uint8_t* code, uint16_t opcode_word) {
  const GeneralFields f = general_fields(opcode_word);
  if (f.mode == 15) return general_address(c, code, f.width, f.op);
  switch (f.width) {
    case 0: return general_modes<uint8_t>(c, code, f.op, f.mode);
    case 1: return general_modes<uint16_t>(c, code, f.op, f.mode);
    case 2: return general_modes<uint32_t>(c, code, f.op, f.mode);
    default: return general_modes<uint64_t>(c, code, f.op, f.mode);
  }
}

ORVA_INLINE void general_instruction(Cpu& c, const Operands<Form::GENERAL>& o) {
  general_instruction(c, o.code, o.word);
}

}  // namespace orva
