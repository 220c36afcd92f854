// The general two-operand instruction (opcodes 86 and 87): eight operations,
// four widths and sixteen addressing modes in one opcode word. Mode 15 is
// address arithmetic (into a register, or pushed on the data stack).
//
// Mode 15 with width 2 or 3 has no defined effect: it is a 4-byte
// no-operation, as are the operation values 5..7 of mode 15.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "vm/exec_core.h"
#include "vm/general_form.h"

namespace orva {

// The destination's CW rule for subtract and compare: exact difference at 8
// and 16 bits (by signed_mode), wrapped at 32, CW64 at 64.
template <typename T>
ORVA_INLINE int32_t general_difference_cw(const Cpu& c, T d, T s) {
  if constexpr (sizeof(T) == 8)
    return cw64_signed(d - s);
  else
    return cw_difference(d, s, c.sm);
}
template <typename T>
ORVA_INLINE int32_t general_value_cw(T r) {
  if constexpr (sizeof(T) == 8)
    return cw64_signed(r);
  else
    return cw_from(r);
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

// Operand I of mode MODE: a register operand's offset, any other's value.
template <uint8_t MODE, size_t I>
ORVA_INLINE uint32_t general_operand(const uint8_t* code) {
  constexpr GeneralOperand o = GENERAL_MODES[MODE].operands[I];
  static_assert(o.kind != GeneralOperandKind::IMM, "an immediate is read at the instruction's width");
  if constexpr (o.kind == GeneralOperandKind::REG_BYTE)
    return code[o.offset];
  else if constexpr (o.kind == GeneralOperandKind::REG_WORD)
    return code_u16(code, o.offset);
  else
    return code_u32(code, o.offset);
}

// The sum of operands FIRST.. of mode MODE, registers by their contents.
template <uint8_t MODE, size_t FIRST, size_t... I>
ORVA_INLINE uint32_t general_sum(const Cpu& c, const uint8_t* code, std::index_sequence<I...>) {
  auto term = [&]<size_t K>() __attribute__((always_inline)) {
    constexpr GeneralOperandKind kind = GENERAL_MODES[MODE].operands[K].kind;
    const uint32_t v = general_operand<MODE, K>(code);
    if constexpr (kind == GeneralOperandKind::REG_BYTE || kind == GeneralOperandKind::REG_WORD)
      return D(c, v);
    else
      return v;
  };
  return (uint32_t{0} + ... + term.template operator()<FIRST + I>());
}
template <uint8_t MODE, size_t FIRST, size_t END>
ORVA_INLINE uint32_t general_address_of(const Cpu& c, const uint8_t* code) {
  return general_sum<MODE, FIRST>(c, code, std::make_index_sequence<END - FIRST>{});
}

// Mode MODE (0..14) at width T.
template <typename T, uint8_t MODE>
ORVA_INLINE void general_mode(Cpu& c, const uint8_t* code, uint8_t op) {
  constexpr GeneralMode mode = GENERAL_MODES[MODE];
  constexpr size_t last = mode.count - 1;
  if constexpr (MODE < GENERAL_FIRST_MEMORY_DESTINATION) {
    const T src = load<T>(c, general_address_of<MODE, 1, mode.count>(c, code));
    general_apply<T>(c, op, c.regs + general_operand<MODE, 0>(code), src);
  } else {
    uint8_t* dst = c.mem + general_address_of<MODE, 0, last>(c, code);
    if constexpr (mode.operands[last].kind == GeneralOperandKind::IMM) {
      general_apply<T>(c, op, dst, general_immediate<T>(code, mode.operands[last].offset));
    } else {
      general_apply<T>(c, op, dst, rget<T>(c, general_operand<MODE, last>(code)));
    }
  }
}

template <typename T>
ORVA_INLINE void general_modes(Cpu& c, const uint8_t* code, uint8_t op, uint8_t mode) {
  switch (mode) {
    case 0: return general_mode<T, 0>(c, code, op);
    case 1: return general_mode<T, 1>(c, code, op);
    case 2: return general_mode<T, 2>(c, code, op);
    case 3: return general_mode<T, 3>(c, code, op);
    case 4: return general_mode<T, 4>(c, code, op);
    case 5: return general_mode<T, 5>(c, code, op);
    case 6: return general_mode<T, 6>(c, code, op);
    case 7: return general_mode<T, 7>(c, code, op);
    case 8: return general_mode<T, 8>(c, code, op);
    case 9: return general_mode<T, 9>(c, code, op);
    case 10: return general_mode<T, 10>(c, code, op);
    case 11: return general_mode<T, 11>(c, code, op);
    case 12: return general_mode<T, 12>(c, code, op);
    case 13: return general_mode<T, 13>(c, code, op);
    case 14: return general_mode<T, 14>(c, code, op);
    default: return;  // mode 15 is handled by general_address
  }
}

// Mode 15 (lea): D[first operand] <- the address that mode MODE reads from.
template <uint8_t MODE>
ORVA_INLINE void general_load_address(Cpu& c, const uint8_t* code) {
  set_D(c, general_operand<MODE, 0>(code), general_address_of<MODE, 1, GENERAL_MODES[MODE].count>(c, code));
}
// Mode 15 (pusha): the address of address form A onto the data stack (DSP
// lowered first).
template <AddressForm A>
ORVA_INLINE void general_push_address(Cpu& c, const uint8_t* code) {
  const uint32_t dsp = data_lower(c, 4);
  store<uint32_t>(c, dsp, form_address<A>(c, code).address);
}

// Mode 15: width 0 computes an address into a register, width 1 pushes one.
ORVA_INLINE void general_address(Cpu& c, const uint8_t* code, uint8_t width, uint8_t op) {
  if (width == 0) {
    switch (op) {
      case 0: return general_load_address<0>(c, code);
      case 1: return general_load_address<1>(c, code);
      case 2: return general_load_address<2>(c, code);
      case 3: return general_load_address<3>(c, code);
      case 4: return general_load_address<4>(c, code);
      default: return;
    }
  }
  if (width == 1) {
    switch (op) {
      case 0: return general_push_address<AddressForm::A0>(c, code);
      case 1: return general_push_address<AddressForm::A1>(c, code);
      case 2: return general_push_address<AddressForm::A2>(c, code);
      case 3: return general_push_address<AddressForm::A3>(c, code);
      case 4: return general_push_address<AddressForm::A4>(c, code);
      default: return;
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
