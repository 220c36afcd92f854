// Floating point: single-precision register arithmetic, the FloatStack and
// DoubleStack in low VM memory, conversions, compares on the ConditionWord,
// and the soft-float routines on F[3C] and F[38].
//
// Register and stack arithmetic use the host's IEEE binary32/binary64
// arithmetic in the default rounding mode (the build forbids contraction and
// fast-math). Conversions to integers truncate towards zero; NaN and values
// out of range give the most negative integer, decided before converting.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "vm/exec_core.h"
#include "vm/soft_float.h"

namespace orva {

// ---- Conversions and compares ------------------------------------------------------------

ORVA_INLINE int32_t float_to_int32(float v) {
  // Both bounds are exact in binary32; NaN fails the test.
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(v);
}
ORVA_INLINE int64_t double_to_int64(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// CW from the difference a - b in the operands' precision: negative, zero, or
// positive (which includes a NaN difference).
template <typename F>
ORVA_INLINE int32_t float_compare_cw(F a, F b) {
  const F r = a - b;
  if (r < 0) return INT32_MIN;
  if (r == 0) return 0;
  return 1;
}

template <typename F>
ORVA_INLINE F negate_float(F v) {
  using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  return std::bit_cast<F>(std::bit_cast<Bits>(v) ^ (Bits{1} << (sizeof(F) * 8 - 1)));
}

enum class Arith : uint8_t { ADD, SUB, MUL, DIV };

template <Arith A, typename F>
ORVA_INLINE F arith(F a, F b) {
  if constexpr (A == Arith::ADD)
    return a + b;
  else if constexpr (A == Arith::SUB)
    return a - b;
  else if constexpr (A == Arith::MUL)
    return a * b;
  else
    return a / b;
}

// ---- Single-precision registers (254/112..119) ---------------------------------------------

ORVA_INLINE void neg_float_reg(Cpu& c, const Operands<Form::S_X>& o) {
  rset<uint32_t>(c, o.x, D(c, o.x) ^ 0x80000000u);
}
template <Arith A>
ORVA_INLINE void float_reg_arith(Cpu& c, const Operands<Form::S_LH>& o) {
  rset<float>(c, o.lo, arith<A>(rget<float>(c, o.lo), rget<float>(c, o.hi)));
}
ORVA_INLINE void float_reg_to_int(Cpu& c, const Operands<Form::S_X>& o) {
  rset<int32_t>(c, o.x, float_to_int32(rget<float>(c, o.x)));
}
ORVA_INLINE void int_reg_to_float(Cpu& c, const Operands<Form::S_X>& o) {
  rset<float>(c, o.x, static_cast<float>(rget<int32_t>(c, o.x)));
}
ORVA_INLINE void float_reg_compare(Cpu& c, const Operands<Form::S_LH>& o) {
  c.cw = float_compare_cw(rget<float>(c, o.lo), rget<float>(c, o.hi));
}

// ---- The two stacks -------------------------------------------------------------------------
// Eight slots, s7 on top. A push moves s1..s7 down one slot (s0 is lost) and
// writes s7; a pop takes s7 and moves s0..s6 up one slot (s0 stays, so the
// bottom slot is duplicated). Slots hold raw bit patterns.
//
// Both stacks have the same 24 sub-operations from their first one (120 for
// the FloatStack, 216 for the DoubleStack), in this order:
struct StackOp {
  static constexpr uint8_t PUSH_AT = 0;  // .. 4: push M at A0..A4
  static constexpr uint8_t PUSH_REG = 5, PUSH_IMM = 6, PUSH_ZERO = 7;
  static constexpr uint8_t POP_AT = 8;  // .. 12: pop into M at A0..A4
  static constexpr uint8_t POP_REG = 13, DROP = 14, DROP2 = 15;
  static constexpr uint8_t ADD = 16, SUB = 17, MUL = 18, DIV = 19, COMPARE = 20, NEGATE = 21;
  static constexpr uint8_t PUSH_INT = 22, POP_INT = 23;
};
inline constexpr uint8_t STACK_OPS = 24;

// The slots of one stack, copied into host registers for a run of
// consecutive instructions of that stack. Moving eight slots through VM
// memory on every push and pop makes each instruction wait for the stores of
// the one before; in registers the moves cost nothing. VM memory receives the
// slots whenever an instruction could see them there (before a memory push,
// whose address may name a slot, and before a memory pop) and when the run
// ends, so between runs memory holds the whole state.
template <typename F>
struct StackSlots {
  using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  using Int = std::conditional_t<sizeof(F) == 4, int32_t, int64_t>;
  static constexpr uint32_t BASE = sizeof(F) == 4 ? FLOAT_STACK_BASE : DOUBLE_STACK_BASE;
  static constexpr uint32_t SLOT = sizeof(F);
  static constexpr uint8_t FIRST = sizeof(F) == 4 ? 120 : 216;
  static constexpr Form IMM_FORM = sizeof(F) == 4 ? Form::S_I32 : Form::S_I64;

  // Every access names its slot by a constant (the folds below unroll), so
  // the compiler keeps the slots in registers, as floating-point values
  // (moves keep every bit pattern, NaN payloads included).
  std::array<F, 8> s;

  ORVA_INLINE explicit StackSlots(const Cpu& c) { fill(c, std::make_index_sequence<8>()); }
  ORVA_INLINE void flush(Cpu& c) const { flush(c, std::make_index_sequence<8>()); }
  // Whether a write of `size` bytes at `address` touches a slot.
  static constexpr bool touches(uint32_t address, uint32_t size) {
    return uint64_t{address} + size > BASE && address < BASE + 8 * SLOT;
  }

  // s0..s6 <- s1..s7 (s7 keeps its value until the caller writes it).
  ORVA_INLINE void make_room() { shift<1>(std::make_index_sequence<7>()); }
  ORVA_INLINE void push(Bits v) {
    make_room();
    s[7] = std::bit_cast<F>(v);
  }
  // s7..s(1+K) <- s(6-K)..s0: a pop of s7 when K = 0, the pop of both
  // operands after a compare when K = 1 (s1 and s0 unchanged).
  template <uint32_t K = 0>
  ORVA_INLINE void lower_from_top() {
    lower<K>(std::make_index_sequence<7 - K>());
  }
  ORVA_INLINE Bits pop() {
    const Bits v = std::bit_cast<Bits>(s[7]);
    lower_from_top();
    return v;
  }
  ORVA_INLINE F value(uint32_t i) const { return s[i]; }

  template <size_t... I>
  ORVA_INLINE void fill(const Cpu& c, std::index_sequence<I...>) {
    ((s[I] = load<F>(c, BASE + I * SLOT)), ...);
  }
  template <size_t... I>
  ORVA_INLINE void flush(Cpu& c, std::index_sequence<I...>) const {
    (store<F>(c, BASE + I * SLOT, s[I]), ...);
  }
  // s[I] <- s[I + D] for I in order, all reads first.
  template <size_t D, size_t... I>
  ORVA_INLINE void shift(std::index_sequence<I...>) {
    const std::array<F, sizeof...(I)> v{s[I + D]...};
    ((s[I] = v[I]), ...);
  }
  // s[7 - I] <- s[6 - K - I], all reads first.
  template <uint32_t K, size_t... I>
  ORVA_INLINE void lower(std::index_sequence<I...>) {
    const std::array<F, sizeof...(I)> v{s[6 - K - I]...};
    ((s[7 - I] = v[I]), ...);
  }

  static constexpr bool forms_match_table() {
    constexpr Form forms[STACK_OPS] = {
        Form::S_ADDR, Form::S_ADDR, Form::S_ADDR, Form::S_ADDR, Form::S_ADDR, Form::S_X, IMM_FORM,  Form::S,
        Form::S_ADDR, Form::S_ADDR, Form::S_ADDR, Form::S_ADDR, Form::S_ADDR, Form::S_X, Form::S,   Form::S,
        Form::S,      Form::S,      Form::S,      Form::S,      Form::S,      Form::S,   Form::S_X, Form::S_X};
    for (uint8_t i = 0; i < STACK_OPS; ++i)
      if (table_form(254, static_cast<uint8_t>(FIRST + i)) != forms[i]) return false;
    return table_row(254, FIRST).address_form == 0 && table_row(254, FIRST + 8).address_form == 0;
  }
};
using FloatStack = StackSlots<float>;
using DoubleStack = StackSlots<double>;
static_assert(FloatStack::forms_match_table() && DoubleStack::forms_match_table(),
              "stack instructions differ from the instruction table");

// Push M at an address form: the stack moves before the memory is read.
template <typename F, AddressForm A>
ORVA_INLINE uint32_t stack_push_at(Cpu& c, StackSlots<F>& k, const uint8_t* code) {
  k.make_room();
  k.flush(c);
  k.s[7] = load<F>(c, form_address<A>(c, code).address);
  return address_form_length(A);
}
// Pop into M at an address form: the value is taken off the stack, then
// stored; a store onto the slots is read back.
template <typename F, AddressForm A>
ORVA_INLINE uint32_t stack_pop_at(Cpu& c, StackSlots<F>& k, const uint8_t* code) {
  const typename StackSlots<F>::Bits v = k.pop();
  k.flush(c);
  const uint32_t address = form_address<A>(c, code).address;
  store(c, address, v);
  if (StackSlots<F>::touches(address, sizeof v)) k = StackSlots<F>(c);
  return address_form_length(A);
}

// ---- Precision conversions (240, 241) --------------------------------------------------------

ORVA_INLINE void widen_float(Cpu& c, const Operands<Form::S_X>& o) {
  rset<double>(c, o.x, static_cast<double>(rget<float>(c, o.x)));
}
ORVA_INLINE void narrow_double(Cpu& c, const Operands<Form::S_X>& o) {
  rset<float>(c, o.x, static_cast<float>(rget<double>(c, o.x)));
}

// ---- Soft-float routines (254/144..149): D[40] <- f(D[3C], D[38]) ------------------------------

template <uint32_t (*F)(uint32_t, uint32_t)>
ORVA_INLINE void soft_binary(Cpu& c, const Operands<Form::S>&) {
  set_D(c, reg::RESULT32, F(D(c, reg::P1), D(c, reg::P2)));
}
template <uint32_t (*F)(uint32_t)>
ORVA_INLINE void soft_unary(Cpu& c, const Operands<Form::S>&) {
  set_D(c, reg::RESULT32, F(D(c, reg::P1)));
}

}  // namespace orva
