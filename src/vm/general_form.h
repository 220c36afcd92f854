// The general two-operand instruction (opcodes 86 and 87): the opcode word is
// 0x5600 + width * 0x80 + operation * 0x10 + mode.
#pragma once

#include <cstdint>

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

// Length in bytes, opcode word included. Mode 15 with width 2 or 3 has no
// defined effect and is executed as a 4-byte no-operation.
constexpr uint32_t general_length(uint16_t opcode_word) {
  const GeneralFields f = general_fields(opcode_word);
  const uint32_t imm = general_immediate_bytes(f.width);
  switch (f.mode) {
    case 0: return 4;
    case 1: return 8;
    case 2: return 8;
    case 3: return 12;
    case 4: return 6;
    case 5: return 4;
    case 6: return 4 + imm;
    case 7: return 8;
    case 8: return 8 + imm;
    case 9: return 8;
    case 10: return 6 + imm;
    case 11: return 12;
    case 12: return 12 + imm;
    case 13: return 6;
    case 14: return 4 + imm;
    default: break;  // mode 15
  }
  if (f.width == 0) {
    constexpr uint8_t lengths[8] = {4, 8, 8, 12, 6, 4, 4, 4};
    return lengths[f.op];
  }
  if (f.width == 1) {
    constexpr uint8_t lengths[8] = {4, 8, 6, 12, 4, 4, 4, 4};
    return lengths[f.op];
  }
  return 4;
}

}  // namespace orva
