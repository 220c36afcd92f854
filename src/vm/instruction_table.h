// The one compile-time view of the instruction table (instruction_table.def):
// the rows themselves, lookup of the row that an opcode word selects, the byte
// offset of every operand field, the length of any instruction and where
// execution goes after it. The interpreter, the assembler and the
// disassembler all read the table through this header.
//
// Operand placement: LOW_REG and LOW_IMM live in the low byte of the opcode
// word; WORD_REG, REG_LO and REG_HI live in the word at byte 2 (REG_HI is its
// high byte); immediates and PAD16 words follow, in the order the form lists
// them, from byte 2 (when the form has no register word) or byte 4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vm/general_form.h"
#include "vm/instruction_forms.h"

namespace orva {

struct InstructionRow {
  uint8_t opcode;
  int16_t sub;  // selecting low byte, or -1 when the low byte is an operand
  const char* mnemonic;
  Form form;
  Flow flow;
  const char* syntax;
};

inline constexpr InstructionRow INSTRUCTION_ROWS[] = {
#define INSN(opcode, sub, mnemonic, form, flow, syntax) {opcode, sub, mnemonic, Form::form, Flow::flow, syntax},
#include "vm/instruction_table.def"
#undef INSN
};
inline constexpr size_t INSTRUCTION_ROW_COUNT = sizeof(INSTRUCTION_ROWS) / sizeof(INSTRUCTION_ROWS[0]);

// ---- forms -----------------------------------------------------------------

inline constexpr size_t MAX_FORM_FIELDS = 3;

struct FormInfo {
  uint8_t length;  // 0 for GENERAL and S_ADDR (length depends on the word)
  uint8_t field_count;
  Field fields[MAX_FORM_FIELDS];
};

namespace detail {
template <typename... F>
constexpr FormInfo make_form_info(uint8_t length, F... fields) {
  FormInfo info{length, static_cast<uint8_t>(sizeof...(fields)), {}};
  size_t i = 0;
  ((info.fields[i++] = fields), ...);
  return info;
}
}  // namespace detail

inline constexpr FormInfo FORM_INFO[] = {
#define ORVA_FORM_INFO(name, length, ...) detail::make_form_info(length __VA_OPT__(, ) __VA_ARGS__),
#define ORVA_ADDRESS_FORM_INFO(name, length, written, ...) detail::make_form_info(length, __VA_ARGS__),
#define LOW_REG Field::LOW_REG
#define LOW_IMM Field::LOW_IMM
#define LOW_DISP Field::LOW_DISP
#define WORD_REG Field::WORD_REG
#define REG_LO Field::REG_LO
#define REG_HI Field::REG_HI
#define IMM8 Field::IMM8
#define IMM16 Field::IMM16
#define SIMM16 Field::SIMM16
#define IMM32 Field::IMM32
#define IMM64 Field::IMM64
#define ADDR32 Field::ADDR32
#define PAD16 Field::PAD16
    ORVA_FORMS(ORVA_FORM_INFO) ORVA_ADDRESS_FORMS(ORVA_ADDRESS_FORM_INFO)
#undef LOW_REG
#undef LOW_IMM
#undef LOW_DISP
#undef WORD_REG
#undef REG_LO
#undef REG_HI
#undef IMM8
#undef IMM16
#undef SIMM16
#undef IMM32
#undef IMM64
#undef ADDR32
#undef PAD16
#undef ORVA_FORM_INFO
#undef ORVA_ADDRESS_FORM_INFO
};

constexpr const FormInfo& form_info(Form f) { return FORM_INFO[static_cast<uint8_t>(f)]; }

// Bytes an operand field occupies outside the opcode word.
constexpr uint8_t field_bytes(Field f) {
  switch (f) {
    case Field::LOW_REG:
    case Field::LOW_IMM:
    case Field::LOW_DISP: return 0;
    case Field::WORD_REG: return 2;
    case Field::REG_LO:
    case Field::REG_HI: return 1;
    case Field::IMM8:
    case Field::IMM16:
    case Field::SIMM16:
    case Field::PAD16: return 2;
    case Field::IMM32:
    case Field::ADDR32: return 4;
    case Field::IMM64: return 8;
  }
  return 0;
}

constexpr bool is_low_byte_field(Field f) { return f == Field::LOW_REG || f == Field::LOW_IMM || f == Field::LOW_DISP; }
constexpr bool is_register_field(Field f) {
  return f == Field::LOW_REG || f == Field::WORD_REG || f == Field::REG_LO || f == Field::REG_HI;
}
constexpr bool is_register_word_field(Field f) {
  return f == Field::WORD_REG || f == Field::REG_LO || f == Field::REG_HI;
}

// Byte offset of field `index` of a fixed form, from the start of the
// instruction (0 for the fields held in the low byte; REG_HI gives 3).
constexpr uint8_t field_offset(const FormInfo& info, size_t index) {
  bool has_register_word = false;
  for (size_t i = 0; i < info.field_count; ++i) has_register_word |= is_register_word_field(info.fields[i]);
  const Field f = info.fields[index];
  if (is_low_byte_field(f)) return 0;
  if (f == Field::REG_HI) return 3;
  if (is_register_word_field(f)) return 2;
  uint8_t offset = has_register_word ? 4 : 2;
  for (size_t i = 0; i < index; ++i) {
    if (!is_register_word_field(info.fields[i])) offset = static_cast<uint8_t>(offset + field_bytes(info.fields[i]));
  }
  return offset;
}

constexpr uint8_t computed_form_length(const FormInfo& info) {
  uint8_t end = 2;
  for (size_t i = 0; i < info.field_count; ++i) {
    const uint8_t stop = static_cast<uint8_t>(field_offset(info, i) + field_bytes(info.fields[i]));
    if (stop > end) end = stop;
  }
  return end;
}

namespace detail {
constexpr bool form_lengths_consistent() {
  for (const FormInfo& info : FORM_INFO) {
    if (info.length != 0 && info.length != computed_form_length(info)) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::form_lengths_consistent(), "a form's length disagrees with its fields");

// ---- lookup ----------------------------------------------------------------

// The row an opcode word selects, with the address form for S_ADDR groups.
struct RowMatch {
  const InstructionRow* row = nullptr;  // nullptr: no row (reserved / no-operation)
  uint8_t address_form = 0;             // S_ADDR only: 0..4 = A0..A4
  // Whether a row was found. Compile-time checks test this instead of the
  // pointer: GCC does not fold a comparison of an array element's address
  // with null in a constant expression when the null checks of the
  // undefined-behaviour sanitizer are on.
  bool found = false;
};

namespace detail {
// The opcodes with rows selected by the low byte, numbered in table order.
struct SubTables {
  int8_t of_opcode[256];
  int count;
};
constexpr SubTables build_sub_tables() {
  SubTables t{};
  for (auto& v : t.of_opcode) v = -1;
  for (const InstructionRow& r : INSTRUCTION_ROWS) {
    if (r.sub >= 0 && t.of_opcode[r.opcode] < 0) t.of_opcode[r.opcode] = static_cast<int8_t>(t.count++);
  }
  return t;
}
inline constexpr SubTables SUB_TABLES = build_sub_tables();
constexpr int sub_table_index(uint8_t opcode) { return SUB_TABLES.of_opcode[opcode]; }
}  // namespace detail

// The opcodes whose low byte selects a row of the table (123, 124, 251, 254
// and 255).
constexpr bool selects_row_by_low_byte(uint8_t opcode) { return detail::sub_table_index(opcode) >= 0; }

namespace detail {
struct RowIndex {
  int16_t by_opcode[256];                 // rows with sub -1 (BRANCH rows also cover opcode + 1)
  int16_t by_sub[SUB_TABLES.count][256];  // rows with a selecting low byte
  uint8_t address_form[SUB_TABLES.count][256];
};

constexpr RowIndex build_row_index() {
  RowIndex index{};
  for (auto& v : index.by_opcode) v = -1;
  for (auto& t : index.by_sub)
    for (auto& v : t) v = -1;
  for (size_t i = 0; i < INSTRUCTION_ROW_COUNT; ++i) {
    const InstructionRow& r = INSTRUCTION_ROWS[i];
    if (r.sub < 0) {
      index.by_opcode[r.opcode] = static_cast<int16_t>(i);
      if (r.form == Form::BRANCH) index.by_opcode[r.opcode + 1] = static_cast<int16_t>(i);
      continue;
    }
    const int t = sub_table_index(r.opcode);
    const int count = r.form == Form::S_ADDR ? ADDRESS_FORM_COUNT : 1;
    for (int k = 0; k < count; ++k) {
      index.by_sub[t][r.sub + k] = static_cast<int16_t>(i);
      index.address_form[t][r.sub + k] = static_cast<uint8_t>(k);
    }
  }
  return index;
}
inline constexpr RowIndex ROW_INDEX = build_row_index();
}  // namespace detail

constexpr RowMatch find_row(uint16_t opcode_word) {
  const uint8_t opcode = static_cast<uint8_t>(opcode_word >> 8);
  const uint8_t low = static_cast<uint8_t>(opcode_word);
  const int t = detail::sub_table_index(opcode);
  if (t >= 0) {
    const int16_t i = detail::ROW_INDEX.by_sub[t][low];
    if (i >= 0) return {&INSTRUCTION_ROWS[i], detail::ROW_INDEX.address_form[t][low], true};
  }
  const int16_t i = detail::ROW_INDEX.by_opcode[opcode];
  if (i >= 0) return {&INSTRUCTION_ROWS[i], 0, true};
  return {};
}

// The row of an opcode and low byte, for compile-time checks of handlers.
constexpr RowMatch table_row(uint8_t opcode, uint8_t low = 0) {
  return find_row(static_cast<uint16_t>(opcode << 8 | low));
}
// The form of that row (NONE where no row is listed).
constexpr Form table_form(uint8_t opcode, uint8_t low = 0) {
  const RowMatch m = table_row(opcode, low);
  return m.found ? m.row->form : Form::NONE;
}
// Its flow (NEXT where no row is listed: reserved words are no-operations).
constexpr Flow table_flow(uint8_t opcode, uint8_t low = 0) {
  const RowMatch m = table_row(opcode, low);
  return m.found ? m.row->flow : Flow::NEXT;
}

// Version major as the call instruction reads it (bit 7 ignored): below 3,
// opcode 251 always calls, whatever its low byte says.
constexpr bool version_has_call_modes(uint8_t version_major) { return (version_major & 0x7F) >= 3; }

// Length of a word the table leaves out (a no-operation).
constexpr uint32_t unlisted_length(uint8_t opcode) { return opcode == 251 ? 6 : 2; }

// Length in bytes of the instruction whose opcode word is given, opcode word
// included. `version_major` is the image's header byte 6.
constexpr uint32_t instruction_length(uint16_t opcode_word, uint8_t version_major = 5) {
  const uint8_t opcode = static_cast<uint8_t>(opcode_word >> 8);
  if (opcode == 86 || opcode == 87) return general_length(opcode_word);
  if (opcode == 251 && !version_has_call_modes(version_major)) return 6;
  const RowMatch m = find_row(opcode_word);
  if (!m.found) return unlisted_length(opcode);
  if (m.row->form == Form::S_ADDR) return address_form_length(static_cast<AddressForm>(m.address_form));
  return form_info(m.row->form).length;
}

// Where execution goes after the instruction whose opcode word is given, in an
// image of version `version_major`: before version 3 every opcode-251 word is
// a call.
constexpr Flow instruction_flow(uint16_t opcode_word, uint8_t version_major = 5) {
  if ((opcode_word >> 8) == 251 && !version_has_call_modes(version_major)) return Flow::CALL;
  const RowMatch m = find_row(opcode_word);
  return m.found ? m.row->flow : Flow::NEXT;
}

}  // namespace orva
