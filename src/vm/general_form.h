// The general two-operand instruction (opcodes 86 and 87): the opcode word is
// 0x5600 + width * 0x80 + operation * 0x10 + mode. Its modes are stated here
// once, for the interpreter, the assembler and the disassembler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/instruction_forms.h"

namespace orva {

enum class GeneralOp : uint8_t { MOV, ADD, SUB, CMP, TEST, AND, OR, XOR };

struct GeneralFields {
  uint8_t width;  // 0 = 8 bits, 1 = 16, 2 = 32, 3 = 64
  uint8_t op;     // GeneralOp
  uint8_t mode;   // 0..15
};

constexpr GeneralFields general_fields(uint16_t opcode_word) {
  return {static_cast<uint8_t>((opcode_word >> 7) & 3), static_cast<uint8_t>((opcode_word >> 4) & 7),
          static_cast<uint8_t>(opcode_word & 15)};
}

constexpr uint16_t general_opcode_word(uint8_t width, uint8_t op, uint8_t mode) {
  return static_cast<uint16_t>(0x5600 + width * 0x80 + op * 0x10 + mode);
}

// Bytes of an immediate of the given width (8- and 16-bit values take a word).
constexpr uint32_t general_immediate_bytes(uint8_t width) { return width < 2 ? 2 : width == 2 ? 4 : 8; }

// ---- Modes 0..14 --------------------------------------------------------------------------
// Each mode lists its operands in the order they are written, with their
// kind and byte offset; this one table gives the written form (the
// assembler and disassembler), the length and the execution. Modes 0..4 take
// a register destination (the first operand) and a source in memory at the
// sum of the other operands; modes 5..14 take a destination in memory at the
// sum of all operands but the last, and the last as the source. In a sum, a
// register operand counts by its 32-bit contents.
enum class GeneralOperandKind : uint8_t {
  REG_BYTE,  // register offset in one byte
  REG_WORD,  // register offset in a word
  DISP32,    // 32-bit displacement (written as an immediate)
  ADDR32,    // 32-bit address
  IMM,       // immediate of the instruction's width (8 and 16 bits take a word)
};

struct GeneralOperand {
  GeneralOperandKind kind;
  uint8_t offset;
};

inline constexpr size_t GENERAL_MAX_OPERANDS = 4;

struct GeneralMode {
  const char* syntax;
  uint8_t count;
  GeneralOperand operands[GENERAL_MAX_OPERANDS];
};

namespace detail {
template <typename... O>
constexpr GeneralMode general_mode(const char* syntax, O... operands) {
  return {syntax, static_cast<uint8_t>(sizeof...(O)), {operands...}};
}
constexpr GeneralOperand reg_byte(uint8_t at) { return {GeneralOperandKind::REG_BYTE, at}; }
constexpr GeneralOperand reg_word(uint8_t at) { return {GeneralOperandKind::REG_WORD, at}; }
constexpr GeneralOperand disp32(uint8_t at) { return {GeneralOperandKind::DISP32, at}; }
constexpr GeneralOperand addr32(uint8_t at) { return {GeneralOperandKind::ADDR32, at}; }
constexpr GeneralOperand imm(uint8_t at) { return {GeneralOperandKind::IMM, at}; }
}  // namespace detail

inline constexpr uint8_t GENERAL_MODE_COUNT = 15;
inline constexpr uint8_t GENERAL_FIRST_MEMORY_DESTINATION = 5;

inline constexpr GeneralMode GENERAL_MODES[GENERAL_MODE_COUNT] = {
    detail::general_mode("%r, [%r]", detail::reg_byte(2), detail::reg_byte(3)),
    detail::general_mode("%r, [%r + %i]", detail::reg_byte(2), detail::reg_byte(3), detail::disp32(4)),
    detail::general_mode("%r, [%a]", detail::reg_byte(2), detail::addr32(4)),
    detail::general_mode("%r, [%i + %r + %i]", detail::reg_byte(2), detail::disp32(4), detail::reg_byte(3),
                         detail::disp32(8)),
    detail::general_mode("%r, [%r + %r]", detail::reg_byte(2), detail::reg_byte(3), detail::reg_word(4)),
    detail::general_mode("[%r], %r", detail::reg_byte(2), detail::reg_byte(3)),
    detail::general_mode("[%r], %i", detail::reg_byte(2), detail::imm(4)),
    detail::general_mode("[%r + %i], %r", detail::reg_byte(2), detail::disp32(4), detail::reg_byte(3)),
    detail::general_mode("[%r + %i], %i", detail::reg_byte(2), detail::disp32(4), detail::imm(8)),
    detail::general_mode("[%a], %r", detail::addr32(4), detail::reg_byte(2)),
    detail::general_mode("[%a], %i", detail::addr32(2), detail::imm(6)),
    detail::general_mode("[%i + %r + %i], %r", detail::disp32(4), detail::reg_byte(2), detail::disp32(8),
                         detail::reg_byte(3)),
    detail::general_mode("[%i + %r + %i], %i", detail::disp32(4), detail::reg_byte(2), detail::disp32(8),
                         detail::imm(12)),
    detail::general_mode("[%r + %r], %r", detail::reg_byte(2), detail::reg_byte(3), detail::reg_word(4)),
    detail::general_mode("[%r + %r], %i", detail::reg_byte(2), detail::reg_byte(3), detail::imm(4)),
};

constexpr uint32_t general_operand_bytes(GeneralOperandKind kind, uint8_t width) {
  switch (kind) {
    case GeneralOperandKind::REG_BYTE: return 1;
    case GeneralOperandKind::REG_WORD: return 2;
    case GeneralOperandKind::DISP32:
    case GeneralOperandKind::ADDR32: return 4;
    case GeneralOperandKind::IMM: return general_immediate_bytes(width);
  }
  return 0;
}

// Length of mode 0..14 at a width: the end of its last operand (at least the
// opcode word and the register word).
constexpr uint32_t general_mode_length(uint8_t mode, uint8_t width) {
  uint32_t end = 4;
  const GeneralMode& m = GENERAL_MODES[mode];
  for (size_t i = 0; i < m.count; ++i) {
    const uint32_t stop = m.operands[i].offset + general_operand_bytes(m.operands[i].kind, width);
    if (stop > end) end = stop;
  }
  return end;
}

// Mode 15 computes an address. Width field 0 (`lea`): operations 0..4 store
// into a 32-bit register the address that modes 0..4 read from. Width field
// 1 (`pusha`): operations 0..4 push the address of address form A0..A4 on
// the data stack. Other operations, and widths 2 and 3, have no defined
// effect and are executed as 4-byte no-operations.
inline constexpr uint8_t GENERAL_ADDRESS_OPERATIONS = 5;

// Length in bytes, opcode word included.
constexpr uint32_t general_length(uint16_t opcode_word) {
  const GeneralFields f = general_fields(opcode_word);
  if (f.mode < GENERAL_MODE_COUNT) return general_mode_length(f.mode, f.width);
  if (f.op >= GENERAL_ADDRESS_OPERATIONS) return 4;
  if (f.width == 0) return general_mode_length(f.op, 0);
  if (f.width == 1) return address_form_length(static_cast<AddressForm>(f.op));
  return 4;
}

}  // namespace orva
