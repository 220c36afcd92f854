// Floating point: single-precision register arithmetic, the FloatStack and
// DoubleStack in low VM memory, conversions, compares on the ConditionWord,
// and the soft-float routines on F[3C] and F[38].
//
// Register and stack arithmetic use the host's IEEE binary32/binary64
// arithmetic in the default rounding mode (the build forbids contraction and
// fast-math). Conversions to integers truncate towards zero; NaN and values
// out of range give the most negative integer, decided before converting.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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
  if constexpr (A == Arith::ADD) return a + b;
  else if constexpr (A == Arith::SUB) return a - b;
  else if constexpr (A == Arith::MUL) return a * b;
  else return a / b;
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

template <typename F>
struct ValueStack {
  using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  static constexpr uint32_t BASE = sizeof(F) == 4 ? FLOAT_STACK_BASE : DOUBLE_STACK_BASE;
  static constexpr uint32_t SLOT = sizeof(F);
  static constexpr uint32_t TOP = BASE + 7 * SLOT;
  static constexpr uint32_t SECOND = BASE + 6 * SLOT;

  ORVA_INLINE static void make_room(Cpu& c) { std::memmove(c.mem + BASE, c.mem + BASE + SLOT, 7 * SLOT); }
  ORVA_INLINE static void push(Cpu& c, Bits v) {
    make_room(c);
    store<Bits>(c, TOP, v);
  }
  ORVA_INLINE static Bits top(const Cpu& c) { return load<Bits>(c, TOP); }
  ORVA_INLINE static void drop(Cpu& c) { std::memmove(c.mem + BASE + SLOT, c.mem + BASE, 7 * SLOT); }
  ORVA_INLINE static Bits pop(Cpu& c) {
    const Bits v = top(c);
    drop(c);
    return v;
  }
  // After a compare both operands go in one move: s7..s2 <- s5..s0, s1 and s0 unchanged.
  ORVA_INLINE static void drop_pair(Cpu& c) { std::memmove(c.mem + BASE + 2 * SLOT, c.mem + BASE, 6 * SLOT); }

  ORVA_INLINE static F top_value(const Cpu& c) { return std::bit_cast<F>(top(c)); }
  ORVA_INLINE static F second_value(const Cpu& c) { return std::bit_cast<F>(load<Bits>(c, SECOND)); }
};
using FloatStack = ValueStack<float>;
using DoubleStack = ValueStack<double>;

// Push M at an address form: the stack moves before the memory is read.
template <typename F, AddressForm A>
ORVA_INLINE void stack_push_at(Cpu& c, const uint8_t* code) {
  using S = ValueStack<F>;
  S::make_room(c);
  store<typename S::Bits>(c, S::TOP, load<typename S::Bits>(c, form_address<A>(c, code).address));
}
// Pop into M at an address form: the value is taken off the stack, then stored.
template <typename F, AddressForm A>
ORVA_INLINE void stack_pop_at(Cpu& c, const uint8_t* code) {
  using S = ValueStack<F>;
  const typename S::Bits v = S::pop(c);
  store<typename S::Bits>(c, form_address<A>(c, code).address, v);
}

template <typename F>
ORVA_INLINE void stack_push_reg(Cpu& c, const Operands<Form::S_X>& o) {
  ValueStack<F>::push(c, rget<typename ValueStack<F>::Bits>(c, o.x));
}
template <typename F, typename O>
ORVA_INLINE void stack_push_imm(Cpu& c, const O& o) {
  ValueStack<F>::push(c, static_cast<typename ValueStack<F>::Bits>(o.imm));
}
template <typename F>
ORVA_INLINE void stack_push_zero(Cpu& c, const Operands<Form::S>&) {
  ValueStack<F>::push(c, 0);
}
template <typename F>
ORVA_INLINE void stack_pop_reg(Cpu& c, const Operands<Form::S_X>& o) {
  rset<typename ValueStack<F>::Bits>(c, o.x, ValueStack<F>::pop(c));
}
template <typename F>
ORVA_INLINE void stack_drop(Cpu& c, const Operands<Form::S>&) {
  ValueStack<F>::drop(c);
}
template <typename F>
ORVA_INLINE void stack_drop2(Cpu& c, const Operands<Form::S>&) {
  ValueStack<F>::drop(c);
  ValueStack<F>::drop(c);
}
// Replace s6, s7 by s6 op s7: one pop, then the result on top.
template <typename F, Arith A>
ORVA_INLINE void stack_arith(Cpu& c, const Operands<Form::S>&) {
  using S = ValueStack<F>;
  const F r = arith<A>(S::second_value(c), S::top_value(c));
  S::drop(c);
  store<typename S::Bits>(c, S::TOP, std::bit_cast<typename S::Bits>(r));
}
template <typename F>
ORVA_INLINE void stack_compare(Cpu& c, const Operands<Form::S>&) {
  using S = ValueStack<F>;
  c.cw = float_compare_cw(S::second_value(c), S::top_value(c));
  S::drop_pair(c);
}
template <typename F>
ORVA_INLINE void stack_negate(Cpu& c, const Operands<Form::S>&) {
  using S = ValueStack<F>;
  store<typename S::Bits>(c, S::TOP, S::top(c) ^ (typename S::Bits{1} << (sizeof(F) * 8 - 1)));
}

// 142 / 238: push an integer register converted (D[X] signed 32, Q[X] signed 64).
ORVA_INLINE void float_push_int(Cpu& c, const Operands<Form::S_X>& o) {
  FloatStack::push(c, std::bit_cast<uint32_t>(static_cast<float>(rget<int32_t>(c, o.x))));
}
ORVA_INLINE void double_push_int(Cpu& c, const Operands<Form::S_X>& o) {
  DoubleStack::push(c, std::bit_cast<uint64_t>(static_cast<double>(rget<int64_t>(c, o.x))));
}
// 143 / 239: the top converted to an integer register, then popped.
ORVA_INLINE void float_pop_int(Cpu& c, const Operands<Form::S_X>& o) {
  rset<int32_t>(c, o.x, float_to_int32(FloatStack::top_value(c)));
  FloatStack::drop(c);
}
ORVA_INLINE void double_pop_int(Cpu& c, const Operands<Form::S_X>& o) {
  rset<int64_t>(c, o.x, double_to_int64(DoubleStack::top_value(c)));
  DoubleStack::drop(c);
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
