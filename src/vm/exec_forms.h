// The interpreter's view of the instruction table: which form every opcode and
// sub-operation has, how long it is, and typed operand decoders per form.
// Everything here is constexpr, so the interpreter can check at compile time
// that each of its handlers decodes the form the table gives, and the tests
// can compare executed lengths with the table.
#pragma once

#include <cstdint>
#include <cstring>

#include "vm/general_form.h"
#include "vm/instruction_forms.h"

namespace orva {

namespace detail {

struct InsnRow {
  uint8_t opcode;
  int16_t sub;
  Form form;
};

inline constexpr InsnRow INSN_ROWS[] = {
#define INSN(opcode, sub, mnemonic, form, syntax) {opcode, sub, Form::form},
#include "vm/instruction_table.def"
#undef INSN
};

#define ORVA_FORM_LENGTH(name, length, ...) length,
inline constexpr uint8_t FORM_LENGTHS[] = {ORVA_FORMS(ORVA_FORM_LENGTH)};
#undef ORVA_FORM_LENGTH

}  // namespace detail

constexpr uint32_t form_length(Form f) { return detail::FORM_LENGTHS[static_cast<uint8_t>(f)]; }

// The opcodes whose low byte selects a row of the table.
constexpr bool selects_row_by_low_byte(uint8_t opcode) {
  return opcode == 123 || opcode == 124 || opcode == 251 || opcode == 254 || opcode == 255;
}

// The row of the table that an opcode word selects. `listed` is false for the
// reserved entries the table leaves out (no-operations). For an S_ADDR group
// `first` is the group's first sub-operation.
struct TableEntry {
  bool listed = false;
  Form form = Form::NONE;
  uint8_t first = 0;
};

constexpr TableEntry table_entry(uint8_t opcode, uint8_t low) {
  if (selects_row_by_low_byte(opcode)) {
    for (const detail::InsnRow& row : detail::INSN_ROWS) {
      if (row.opcode != opcode || row.sub < 0) continue;
      const int span = row.form == Form::S_ADDR ? 5 : 1;
      if (low >= row.sub && low < row.sub + span) return {true, row.form, static_cast<uint8_t>(row.sub)};
    }
  }
  for (const detail::InsnRow& row : detail::INSN_ROWS) {
    if (row.sub >= 0) continue;
    if (row.opcode == opcode || (row.form == Form::BRANCH && row.opcode + 1 == opcode))
      return {true, row.form, 0};
  }
  return {};
}

constexpr Form table_form(uint8_t opcode, uint8_t low = 0) { return table_entry(opcode, low).form; }

// Length in bytes of the instruction that starts with `opcode_word`, as the
// table gives it (reserved entries: 2 bytes, opcode 251: 6 bytes).
constexpr uint32_t table_length(uint16_t opcode_word) {
  const uint8_t opcode = static_cast<uint8_t>(opcode_word >> 8);
  const uint8_t low = static_cast<uint8_t>(opcode_word);
  const TableEntry e = table_entry(opcode, low);
  if (!e.listed) return opcode == 251 ? 6 : 2;
  if (e.form == Form::GENERAL) return general_length(opcode_word);
  if (e.form == Form::S_ADDR) return address_form_length(static_cast<AddressForm>(low - e.first));
  return form_length(e.form);
}

// ---- Operand decoders ------------------------------------------------------
// `code` points at the opcode word in VM memory; `low` is its low byte.

inline uint16_t code_u16(const uint8_t* code, uint32_t at) {
  uint16_t v;
  std::memcpy(&v, code + at, 2);
  return v;
}
inline uint32_t code_u32(const uint8_t* code, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, code + at, 4);
  return v;
}
inline uint64_t code_u64(const uint8_t* code, uint32_t at) {
  uint64_t v;
  std::memcpy(&v, code + at, 8);
  return v;
}

template <Form F>
struct Operands;

#define ORVA_OPERANDS(form_name, members, ...)                             \
  template <>                                                             \
  struct Operands<Form::form_name> {                                      \
    static constexpr Form form = Form::form_name;                         \
    static constexpr uint32_t length = form_length(Form::form_name);      \
    members;                                                              \
    Operands(const uint8_t* code, uint8_t low) : __VA_ARGS__ { (void)code, (void)low; } \
  };

struct NoOperands {};

// Forms without operands other than the low byte.
ORVA_OPERANDS(NONE, NoOperands none, none())
ORVA_OPERANDS(BRANCH, uint8_t low, low(low))
ORVA_OPERANDS(LOW8, uint8_t imm, imm(low))
ORVA_OPERANDS(R, uint32_t rd, rd(low))
ORVA_OPERANDS(S, NoOperands none, none())
ORVA_OPERANDS(S_PAD2, NoOperands none, none())
ORVA_OPERANDS(S_PAD4, NoOperands none, none())
ORVA_OPERANDS(S_PAD6, NoOperands none, none())
// rd in the low byte, then one operand.
ORVA_OPERANDS(R_R, uint32_t rd; uint32_t rs, rd(low), rs(code_u16(code, 2)))
ORVA_OPERANDS(R_I8, uint32_t rd; uint8_t imm, rd(low), imm(code[2]))
ORVA_OPERANDS(R_I16, uint32_t rd; uint16_t imm, rd(low), imm(code_u16(code, 2)))
ORVA_OPERANDS(R_S16, uint32_t rd; uint32_t imm,
              rd(low), imm(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(code_u16(code, 2))))))
ORVA_OPERANDS(R_I32, uint32_t rd; uint32_t imm, rd(low), imm(code_u32(code, 2)))
ORVA_OPERANDS(R_A32, uint32_t rd; uint32_t addr, rd(low), addr(code_u32(code, 2)))
ORVA_OPERANDS(R_R_I32, uint32_t rd; uint32_t rs; uint32_t imm, rd(low), rs(code_u16(code, 2)), imm(code_u32(code, 4)))
ORVA_OPERANDS(A32, uint32_t addr, addr(code_u32(code, 2)))
// Sub-operation forms: the operands start at byte 2.
ORVA_OPERANDS(S_X, uint32_t x, x(code_u16(code, 2)))
ORVA_OPERANDS(S_LH, uint32_t lo; uint32_t hi, lo(code[2]), hi(code[3]))
ORVA_OPERANDS(S_HL, uint32_t lo; uint32_t hi, lo(code[2]), hi(code[3]))
ORVA_OPERANDS(S_I16, uint16_t imm, imm(code_u16(code, 2)))
ORVA_OPERANDS(S_I32, uint32_t imm, imm(code_u32(code, 2)))
ORVA_OPERANDS(S_A32, uint32_t addr, addr(code_u32(code, 2)))
ORVA_OPERANDS(S_I64, uint64_t imm, imm(code_u64(code, 2)))
ORVA_OPERANDS(S_X_I32, uint32_t x; uint32_t imm, x(code_u16(code, 2)), imm(code_u32(code, 4)))
ORVA_OPERANDS(S_X_A32, uint32_t x; uint32_t addr, x(code_u16(code, 2)), addr(code_u32(code, 4)))
ORVA_OPERANDS(S_HL_I32, uint32_t lo; uint32_t hi; uint32_t imm, lo(code[2]), hi(code[3]), imm(code_u32(code, 4)))
ORVA_OPERANDS(S_X_I64, uint32_t x; uint64_t imm, x(code_u16(code, 2)), imm(code_u64(code, 4)))
ORVA_OPERANDS(S_X_C8, uint32_t x; uint8_t count, x(code_u16(code, 2)), count(code[4]))
ORVA_OPERANDS(S_X_PAD, uint32_t x, x(code_u16(code, 2)))
ORVA_OPERANDS(S_LH_PAD, uint32_t lo; uint32_t hi, lo(code[2]), hi(code[3]))
ORVA_OPERANDS(S_X_I32_I32, uint32_t x; uint32_t imm; uint32_t imm2,
              x(code_u16(code, 2)), imm(code_u32(code, 4)), imm2(code_u32(code, 8)))

#undef ORVA_OPERANDS

}  // namespace orva
