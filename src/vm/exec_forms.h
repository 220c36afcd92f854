// Typed operand decoders, one per form: `Operands<F>` holds the operands of
// an instruction of form F, read at the offsets the form's fields give
// (instruction_table.h) with a type that follows from each field's kind. Only
// the operands' names are written here; their places and widths come from the
// form, so a handler cannot decode a layout the table does not state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vm/instruction_table.h"

namespace orva {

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

// The value of a field of kind K at byte `at`: register offsets as 32-bit
// indices, SIMM16 sign-extended to 32 bits, the rest at their own width.
template <Field K>
[[gnu::always_inline]] inline auto read_field(const uint8_t* code, uint8_t low, uint32_t at) {
  if constexpr (K == Field::LOW_REG)
    return uint32_t{low};
  else if constexpr (K == Field::LOW_IMM || K == Field::LOW_DISP)
    return low;
  else if constexpr (K == Field::WORD_REG)
    return uint32_t{code_u16(code, at)};
  else if constexpr (K == Field::REG_LO || K == Field::REG_HI)
    return uint32_t{code[at]};
  else if constexpr (K == Field::IMM8)
    return code[at];
  else if constexpr (K == Field::IMM16)
    return code_u16(code, at);
  else if constexpr (K == Field::SIMM16)
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(code_u16(code, at))));
  else if constexpr (K == Field::IMM32 || K == Field::ADDR32)
    return code_u32(code, at);
  else if constexpr (K == Field::IMM64)
    return code_u64(code, at);
  else
    static_assert(K != Field::PAD16, "a skipped word has no value");
}

// Operand I of form F.
template <Form F, size_t I>
[[gnu::always_inline]] inline auto operand(const uint8_t* code, uint8_t low) {
  constexpr const FormInfo& info = form_info(F);
  static_assert(I < info.field_count, "the form has no such operand");
  return read_field<info.fields[I]>(code, low, field_offset(info, I));
}
template <Form F, size_t I>
using OperandType = decltype(operand<F, I>(nullptr, 0));

// True when `names` names the form's operands: every field up to the first
// skipped word, and nothing after it but skipped words.
constexpr bool names_every_operand(Form f, size_t names) {
  const FormInfo& info = form_info(f);
  if (names > info.field_count) return false;
  for (size_t i = 0; i < info.field_count; ++i) {
    if ((info.fields[i] == Field::PAD16) != (i >= names)) return false;
  }
  return true;
}

template <Form F>
struct Operands;

#define ORVA_OPERANDS_PICK(_1, _2, _3, N, ...) N
#define ORVA_OPERANDS_COUNT(...) ORVA_OPERANDS_PICK(__VA_ARGS__ __VA_OPT__(, ) 3, 2, 1, 0)
#define ORVA_OPERANDS_CAT(a, b) ORVA_OPERANDS_CAT2(a, b)
#define ORVA_OPERANDS_CAT2(a, b) a##b

// One term of the address an instruction names (Operands::address): a
// register field by the register's contents, any other field by its value.
template <Form F, size_t I, typename V, typename RegisterValue>
[[gnu::always_inline]] inline uint32_t address_term(V value, RegisterValue reg) {
  if constexpr (is_register_field(form_info(F).fields[I]))
    return reg(value);
  else
    return static_cast<uint32_t>(value);
}

#define ORVA_OPERANDS_BODY_0(F) \
  Operands(const uint8_t*, uint8_t) {}
#define ORVA_OPERANDS_BODY_1(F, a)                                            \
  OperandType<F, 0> a;                                                        \
  Operands(const uint8_t* code, uint8_t low) : a(operand<F, 0>(code, low)) {} \
  template <typename R>                                                       \
  [[gnu::always_inline]] uint32_t address(R reg) const {                      \
    return address_term<F, 0>(a, reg);                                        \
  }
#define ORVA_OPERANDS_BODY_2(F, a, b)                                                                      \
  OperandType<F, 0> a;                                                                                     \
  OperandType<F, 1> b;                                                                                     \
  Operands(const uint8_t* code, uint8_t low) : a(operand<F, 0>(code, low)), b(operand<F, 1>(code, low)) {} \
  template <typename R>                                                                                    \
  [[gnu::always_inline]] uint32_t address(R reg) const {                                                   \
    return address_term<F, 0>(a, reg) + address_term<F, 1>(b, reg);                                        \
  }
#define ORVA_OPERANDS_BODY_3(F, a, b, c)                                                         \
  OperandType<F, 0> a;                                                                           \
  OperandType<F, 1> b;                                                                           \
  OperandType<F, 2> c;                                                                           \
  Operands(const uint8_t* code, uint8_t low)                                                     \
      : a(operand<F, 0>(code, low)), b(operand<F, 1>(code, low)), c(operand<F, 2>(code, low)) {} \
  template <typename R>                                                                          \
  [[gnu::always_inline]] uint32_t address(R reg) const {                                         \
    return address_term<F, 0>(a, reg) + address_term<F, 1>(b, reg) + address_term<F, 2>(c, reg); \
  }

// ORVA_OPERANDS(form, names...): the names of the form's operands, in the
// order the form lists its fields. `address(reg)` is the sum of the operands,
// a register operand by its contents (`reg(offset)`): the address that an
// address form, or an indirect jump, names.
#define ORVA_OPERANDS(form_name, ...)                                                     \
  template <>                                                                             \
  struct Operands<Form::form_name> {                                                      \
    static constexpr Form form = Form::form_name;                                         \
    static constexpr uint32_t length = form_info(Form::form_name).length;                 \
    static constexpr uint32_t size() { return length; }                                   \
    static_assert(names_every_operand(Form::form_name, ORVA_OPERANDS_COUNT(__VA_ARGS__)), \
                  "the names differ from the form's operands");                           \
    ORVA_OPERANDS_CAT(ORVA_OPERANDS_BODY_, ORVA_OPERANDS_COUNT(__VA_ARGS__))              \
    (Form::form_name __VA_OPT__(, ) __VA_ARGS__)                                          \
  };

ORVA_OPERANDS(NONE)
ORVA_OPERANDS(R, rd)
ORVA_OPERANDS(R_R, rd, rs)
ORVA_OPERANDS(R_I8, rd, imm)
ORVA_OPERANDS(R_I16, rd, imm)
ORVA_OPERANDS(R_S16, rd, imm)
ORVA_OPERANDS(R_I32, rd, imm)
ORVA_OPERANDS(R_A32, rd, addr)
ORVA_OPERANDS(R_R_I32, rd, rs, imm)
ORVA_OPERANDS(A32, addr)
ORVA_OPERANDS(BRANCH, low)
ORVA_OPERANDS(LOW8, imm)
ORVA_OPERANDS(S)
ORVA_OPERANDS(S_X, x)
ORVA_OPERANDS(S_LH, lo, hi)
ORVA_OPERANDS(S_HL, hi, lo)
ORVA_OPERANDS(S_PAD2)
ORVA_OPERANDS(S_PAD6)
ORVA_OPERANDS(S_I16, imm)
ORVA_OPERANDS(S_I32, imm)
ORVA_OPERANDS(S_A32, addr)
ORVA_OPERANDS(S_I64, imm)
ORVA_OPERANDS(S_X_I32, x, imm)
ORVA_OPERANDS(S_X_A32, x, addr)
ORVA_OPERANDS(S_HL_I32, hi, lo, imm)
ORVA_OPERANDS(S_X_I64, x, imm)
ORVA_OPERANDS(S_X_C8, x, count)
ORVA_OPERANDS(S_X_PAD, x)
ORVA_OPERANDS(S_LH_PAD, lo, hi)
ORVA_OPERANDS(S_X_I32_I32, imm, x, imm2)
ORVA_OPERANDS(S_PAD4)
ORVA_OPERANDS(A0, x)
ORVA_OPERANDS(A1, x, disp)
ORVA_OPERANDS(A2, addr)
ORVA_OPERANDS(A3, disp1, x, disp2)
ORVA_OPERANDS(A4, lo, hi)

#undef ORVA_OPERANDS
#undef ORVA_OPERANDS_BODY_0
#undef ORVA_OPERANDS_BODY_1
#undef ORVA_OPERANDS_BODY_2
#undef ORVA_OPERANDS_BODY_3
#undef ORVA_OPERANDS_CAT
#undef ORVA_OPERANDS_CAT2
#undef ORVA_OPERANDS_COUNT
#undef ORVA_OPERANDS_PICK

// The general instruction (86, 87) decodes its own operands from its word;
// its length follows from the word's mode, width and operation. `size()` is
// the instruction's length for every form.
template <>
struct Operands<Form::GENERAL> {
  static constexpr Form form = Form::GENERAL;
  static constexpr uint32_t length = 0;
  const uint8_t* code;
  uint16_t word;
  Operands(const uint8_t* c, uint8_t low) : code(c), word(static_cast<uint16_t>(c[1] << 8 | low)) {}
  uint32_t size() const { return general_length(word); }
};

}  // namespace orva
