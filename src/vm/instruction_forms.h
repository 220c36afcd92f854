// Instruction forms: how the words after an opcode word are laid out. The
// instruction table (instruction_table.def) gives every opcode, and every
// sub-operation of opcodes 123, 124, 251, 254 and 255, one form; the
// interpreter, the assembler and the disassembler all read lengths and operand
// positions from it.
#pragma once

#include <cstdint>

namespace orva {

// Operand fields, in encoding order. `low` is the low byte of the opcode word.
//   LOW_REG   register offset in the low byte (rd)
//   LOW_IMM   8-bit value in the low byte (trap code, service number)
//   LOW_DISP  branch displacement: the low byte, with bit 0 of the opcode
//             as its sign (the odd opcode of a pair branches backward)
//   WORD_REG  a word holding a register offset (rs, X, R)
//   REG_LO / REG_HI   the low / high byte of one word, each a register offset;
//             the two halves of one word always come as a pair in the table
//   IMM8      a word whose low byte is the value
//   IMM16, SIMM16, IMM32, IMM64, ADDR32   immediates (ADDR32 is shown as an
//             address); SIMM16 is sign-extended
//   PAD16     a word the instruction skips (written as 0)
enum class Field : uint8_t {
  LOW_REG,
  LOW_IMM,
  LOW_DISP,
  WORD_REG,
  REG_LO,
  REG_HI,
  IMM8,
  IMM16,
  SIMM16,
  IMM32,
  IMM64,
  ADDR32,
  PAD16,
};

// FORM(name, length, fields...) — the opcode word is included in the length,
// and the length is checked against the fields (instruction_table.h).
// Fields are listed in the order the operands are written (the %-markers of a
// row's syntax bind to them in that order). Their places in the instruction
// follow from their kinds: LOW_* in the low byte; WORD_REG, REG_LO and REG_HI
// in the word at byte 2; immediates and PAD16 words after it, in list order,
// from byte 4 (or from byte 2 in forms without a register word).
// Forms named S_* carry a sub-operation (or mode) in the low byte.
#define ORVA_FORMS(FORM)                                                  \
  FORM(NONE, 2) /* low byte ignored, written 0 */                         \
  FORM(R, 2, LOW_REG)                                                     \
  FORM(R_R, 4, LOW_REG, WORD_REG)                                         \
  FORM(R_I8, 4, LOW_REG, IMM8)                                            \
  FORM(R_I16, 4, LOW_REG, IMM16)                                          \
  FORM(R_S16, 4, LOW_REG, SIMM16)                                         \
  FORM(R_I32, 6, LOW_REG, IMM32)                                          \
  FORM(R_A32, 6, LOW_REG, ADDR32)                                         \
  FORM(R_R_I32, 8, LOW_REG, WORD_REG, IMM32)                              \
  FORM(A32, 6, ADDR32)      /* low byte ignored, written 0 */             \
  FORM(BRANCH, 2, LOW_DISP) /* 9-bit word displacement */                 \
  FORM(LOW8, 2, LOW_IMM)                                                  \
  FORM(GENERAL, 0) /* opcodes 86, 87: see general_form.h */               \
  FORM(S, 2)                                                              \
  FORM(S_X, 4, WORD_REG)                                                  \
  FORM(S_LH, 4, REG_LO, REG_HI) /* written lo, hi */                      \
  FORM(S_HL, 4, REG_HI, REG_LO) /* written hi, lo */                      \
  FORM(S_PAD2, 4, PAD16)                                                  \
  FORM(S_PAD6, 8, PAD16, PAD16, PAD16)                                    \
  FORM(S_I16, 4, IMM16)                                                   \
  FORM(S_I32, 6, IMM32)                                                   \
  FORM(S_A32, 6, ADDR32)                                                  \
  FORM(S_I64, 10, IMM64)                                                  \
  FORM(S_X_I32, 8, WORD_REG, IMM32)                                       \
  FORM(S_X_A32, 8, WORD_REG, ADDR32)                                      \
  FORM(S_HL_I32, 8, REG_HI, REG_LO, IMM32)                                \
  FORM(S_X_I64, 12, WORD_REG, IMM64)                                      \
  FORM(S_X_C8, 6, WORD_REG, IMM8)                                         \
  FORM(S_X_PAD, 6, WORD_REG, PAD16)                                       \
  FORM(S_LH_PAD, 6, REG_LO, REG_HI, PAD16)                                \
  FORM(S_X_I32_I32, 12, IMM32, WORD_REG, IMM32) /* written d1 + X + d2 */ \
  FORM(S_PAD4, 6, PAD16, PAD16)                                           \
  /* Five consecutive sub-operations in the address forms A0..A4 */       \
  FORM(S_ADDR, 0)

// The address forms of an S_ADDR group, by offset from the group's first
// sub-operation: ADDRESS_FORM(name, length, written form, fields...). The
// fields follow the placement rules of the forms above, and the address is
// the sum of the fields (registers by their contents). Each is also a Form.
#define ORVA_ADDRESS_FORMS(ADDRESS_FORM)                         \
  ADDRESS_FORM(A0, 4, "[%r]", WORD_REG)                          \
  ADDRESS_FORM(A1, 8, "[%r + %i]", WORD_REG, IMM32)              \
  ADDRESS_FORM(A2, 6, "[%a]", ADDR32)                            \
  ADDRESS_FORM(A3, 12, "[%i + %r + %i]", IMM32, WORD_REG, IMM32) \
  ADDRESS_FORM(A4, 4, "[%r + %r]", REG_LO, REG_HI)

enum class Form : uint8_t {
#define ORVA_FORM_ENUM(name, ...) name,
  ORVA_FORMS(ORVA_FORM_ENUM) ORVA_ADDRESS_FORMS(ORVA_FORM_ENUM)
#undef ORVA_FORM_ENUM
};

enum class AddressForm : uint8_t {
#define ORVA_ADDRESS_FORM_ENUM(name, ...) name,
  ORVA_ADDRESS_FORMS(ORVA_ADDRESS_FORM_ENUM)
#undef ORVA_ADDRESS_FORM_ENUM
};

#define ORVA_ADDRESS_FORM_ONE(...) +1
inline constexpr uint8_t ADDRESS_FORM_COUNT = 0 ORVA_ADDRESS_FORMS(ORVA_ADDRESS_FORM_ONE);
#undef ORVA_ADDRESS_FORM_ONE

// The Form of an address form (its fields, offsets and length).
constexpr Form address_form(AddressForm a) {
  return static_cast<Form>(static_cast<uint8_t>(Form::A0) + static_cast<uint8_t>(a));
}

// Length of address form `a` (checked against its fields in
// instruction_table.h).
constexpr uint8_t address_form_length(AddressForm a) {
  constexpr uint8_t lengths[] = {
#define ORVA_ADDRESS_FORM_LENGTH(name, length, ...) length,
      ORVA_ADDRESS_FORMS(ORVA_ADDRESS_FORM_LENGTH)
#undef ORVA_ADDRESS_FORM_LENGTH
  };
  return lengths[static_cast<uint8_t>(a)];
}

// How a memory operand in address form `a` is written (it replaces %m).
constexpr const char* address_form_syntax(AddressForm a) {
  constexpr const char* syntax[] = {
#define ORVA_ADDRESS_FORM_SYNTAX(name, length, written, ...) written,
      ORVA_ADDRESS_FORMS(ORVA_ADDRESS_FORM_SYNTAX)
#undef ORVA_ADDRESS_FORM_SYNTAX
  };
  return syntax[static_cast<uint8_t>(a)];
}

// Where execution goes after an instruction (the flow column of the table).
enum class Flow : uint8_t { NEXT, JUMP, BRANCH, CALL, RETURN, STOP, JUMP_TABLE, KEY_TABLE };

// Whether execution can go on at the next address (a call comes back there).
constexpr bool flow_continues(Flow f) { return f == Flow::NEXT || f == Flow::BRANCH || f == Flow::CALL; }

// Operand-syntax markers used by the table's syntax strings:
//   %r  a register (written rHH, or by name: seg0 seg1 seg2 pc fp sp dsp)
//   %i  an immediate expression            %a  an address expression / label
//   %t  a branch or jump target (label)    %m  a memory operand in address form
//                                              A0..A4 (S_ADDR rows only)
// Everything else in a syntax string is literal text, matched with free
// spacing by the assembler and printed as written by the disassembler.

}  // namespace orva
