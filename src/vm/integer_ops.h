// Integer arithmetic and logic: shifts, rotates, the four arithmetic
// operations with remainder, bitwise operations, compare and test on 8-, 16-
// and 32-bit registers; one-register operations and extensions; the bit
// counters and the lowest-set-bit search; read-modify-write on memory; and the
// 64-bit group.
//
// Division never traps. Chosen results, at every width:
//   x / 0 = 0 and x % 0 = x (signed or unsigned);
//   MIN / -1 = MIN and MIN % -1 = 0 (the quotient wraps, as for -128 / -1 at 8
//   bits and -32768 / -1 at 16 bits, whose results are the wrapped ones).
#pragma once

#include <bit>
#include <cstdint>

#include "vm/exec_core.h"

namespace orva {

// ---- Shared arithmetic -------------------------------------------------------------

template <typename T>
ORVA_INLINE T divide(T a, T b, bool sign) {
  if (b == 0) return 0;
  if (sign) {
    if (static_cast<Signed<T>>(b) == -1) return static_cast<T>(Wide<T>{0} - a);
    return static_cast<T>(static_cast<Signed<T>>(a) / static_cast<Signed<T>>(b));
  }
  return static_cast<T>(a / b);
}

template <typename T>
ORVA_INLINE T remainder(T a, T b, bool sign) {
  if (b == 0) return a;
  if (sign) {
    if (static_cast<Signed<T>>(b) == -1) return 0;
    return static_cast<T>(static_cast<Signed<T>>(a) % static_cast<Signed<T>>(b));
  }
  return static_cast<T>(a % b);
}

template <typename T>
ORVA_INLINE T shift_right(T v, unsigned n, bool arithmetic) {
  if (arithmetic) return static_cast<T>(static_cast<Signed<T>>(v) >> n);
  return static_cast<T>(v >> n);
}

template <typename T>
ORVA_INLINE T shift_left(T v, unsigned n) {
  return static_cast<T>(static_cast<Wide<T>>(v) << n);
}

template <typename T>
ORVA_INLINE T multiply(T a, T b) {
  return static_cast<T>(static_cast<Wide<T>>(a) * static_cast<Wide<T>>(b));
}

// Shift counts: 8 bits AND 7, 16 bits AND 15, 32 bits AND 31. Rotate counts are
// the same; a 16-bit rotate by 16..31 rotates by the count minus 16, which is
// the count AND 15.
template <typename T>
constexpr unsigned count_mask() {
  return sizeof(T) * 8 - 1;
}

// ---- Two-operand operations on 8-, 16- and 32-bit values ---------------------------
// Each operation gives the value to store (when `stores`) and sets CW as its
// row says. Shifts and rotates take a count byte instead of a value of the
// operand's width (`takes_count`).

struct OpShl {
  static constexpr bool stores = true, takes_count = true;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, uint8_t n) {
    const T r = shift_left(d, n & count_mask<T>());
    c.cw = cw_from(r);
    return r;
  }
};
struct OpShr {
  static constexpr bool stores = true, takes_count = true;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, uint8_t n) {
    const T r = shift_right(d, n & count_mask<T>(), c.sm);
    c.cw = cw_from(r);
    return r;
  }
};
struct OpRol {
  static constexpr bool stores = true, takes_count = true;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, uint8_t n) {
    const T r = std::rotl(d, static_cast<int>(n & count_mask<T>()));
    c.cw = cw_from(r);
    return r;
  }
};
struct OpRor {
  static constexpr bool stores = true, takes_count = true;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, uint8_t n) {
    const T r = std::rotr(d, static_cast<int>(n & count_mask<T>()));
    c.cw = cw_from(r);
    return r;
  }
};
struct OpAdd {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu&, T d, T s) {
    return static_cast<T>(d + s);
  }
};
struct OpSub {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    c.cw = cw_difference(d, s, c.sm);
    return static_cast<T>(d - s);
  }
};
struct OpMul {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu&, T d, T s) {
    return multiply(d, s);
  }
};
struct OpDiv {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    return divide(d, s, c.sm);
  }
};
struct OpRem {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    return remainder(d, s, c.sm);
  }
};
struct OpOr {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu&, T d, T s) {
    return static_cast<T>(d | s);
  }
};
struct OpAnd {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    const T r = static_cast<T>(d & s);
    c.cw = cw_from(r);
    return r;
  }
};
struct OpXor {
  static constexpr bool stores = true, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    const T r = static_cast<T>(d ^ s);
    c.cw = cw_from(r);
    return r;
  }
};
// Compare: signed or unsigned by signed_mode at 8 and 16 bits, wrapped at 32.
struct OpCmp {
  static constexpr bool stores = false, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    c.cw = cw_difference(d, s, c.sm);
    return d;
  }
};
// Opcode 39: the bytes are compared signed whatever signed_mode says.
struct OpCmpSigned {
  static constexpr bool stores = false, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    c.cw = cw_difference(d, s, true);
    return d;
  }
};
struct OpTest {
  static constexpr bool stores = false, takes_count = false;
  template <typename T>
  ORVA_INLINE static T apply(Cpu& c, T d, T s) {
    c.cw = cw_from(static_cast<T>(d & s));
    return d;
  }
};

// Register form: destination rd, source rs of the same width (a count: B[rs]).
template <typename T, typename Op>
ORVA_INLINE void int_reg_reg(Cpu& c, const Operands<Form::R_R>& o) {
  const T d = rget<T>(c, o.rd);
  T r;
  if constexpr (Op::takes_count)
    r = Op::apply(c, d, rget<uint8_t>(c, o.rs));
  else
    r = Op::apply(c, d, rget<T>(c, o.rs));
  if constexpr (Op::stores) rset<T>(c, o.rd, r);
}

// Immediate forms (I8, I16 or I32; a count is the low byte of the word).
template <typename T, typename Op, typename O>
ORVA_INLINE void int_reg_imm(Cpu& c, const O& o) {
  const T d = rget<T>(c, o.rd);
  T r;
  if constexpr (Op::takes_count)
    r = Op::apply(c, d, static_cast<uint8_t>(o.imm));
  else
    r = Op::apply(c, d, static_cast<T>(o.imm));
  if constexpr (Op::stores) rset<T>(c, o.rd, r);
}

// ---- One-register operations (CW from the result) and extensions -----------------

enum class Unary : uint8_t { INC, DEC, NOT, NEG };

template <typename T, Unary U>
ORVA_INLINE T unary(T v) {
  if constexpr (U == Unary::INC)
    return static_cast<T>(v + 1);
  else if constexpr (U == Unary::DEC)
    return static_cast<T>(v - 1);
  else if constexpr (U == Unary::NOT)
    return static_cast<T>(~v);
  else
    return static_cast<T>(Wide<T>{0} - v);
}

template <typename T, Unary U>
ORVA_INLINE void int_unary(Cpu& c, const Operands<Form::R>& o) {
  const T r = unary<T, U>(rget<T>(c, o.rd));
  rset<T>(c, o.rd, r);
  c.cw = cw_from(r);
}

// Sign extension in place: From (signed) into To.
template <typename From, typename To>
ORVA_INLINE void sign_extend(Cpu& c, const Operands<Form::R>& o) {
  rset<To>(c, o.rd, static_cast<To>(static_cast<std::make_signed_t<To>>(rget<Signed<From>>(c, o.rd))));
}

// ---- Bit counters and the lowest set bit -----------------------------------------

// 54 (16 bits) and 55 (8 bits): one wrapping byte counter per set bit. A
// 16-bit source at rd above 0xF0 is not counted (the instruction is still 4
// bytes long).
template <typename T>
ORVA_INLINE void count_bits(Cpu& c, const Operands<Form::R_R>& o) {
  if constexpr (sizeof(T) == 2) {
    if (o.rd > 0xF0) return;
  }
  const T bits = rget<T>(c, o.rd);
  for (unsigned i = 0; i < sizeof(T) * 8; ++i)
    if ((bits >> i) & 1) c.regs[o.rs + i] = static_cast<uint8_t>(c.regs[o.rs + i] + 1);
}

// The register of the width that the register-file area of `off` gives:
// 32 bits below 0x80, 16 bits below 0xE0, bytes above.
ORVA_INLINE uint32_t read_by_area(const Cpu& c, uint32_t off) {
  if (off <= 0x7F) return D(c, off);
  if (off <= 0xDF) return rget<uint16_t>(c, off);
  return rget<uint8_t>(c, off);
}
ORVA_INLINE void write_by_area(Cpu& c, uint32_t off, uint32_t v) {
  if (off <= 0x7F)
    set_D(c, off, v);
  else if (off <= 0xDF)
    rset<uint16_t>(c, off, static_cast<uint16_t>(v));
  else
    rset<uint8_t>(c, off, static_cast<uint8_t>(v));
}

ORVA_INLINE void lowest_set_bit(Cpu& c, const Operands<Form::R_R>& o) {
  const uint32_t source = read_by_area(c, o.rs);
  const int32_t result = source == 0 ? -1 : std::countr_zero(source);
  c.cw = result;
  write_by_area(c, o.rd, static_cast<uint32_t>(result));
}

// ---- Read-modify-write on memory (opcode 254 and 255 groups of five) -------------

template <typename T, Unary U, AddressForm A>
ORVA_INLINE void memory_unary(Cpu& c, const uint8_t* code) {
  const uint32_t address = form_address<A>(c, code).address;
  store<T>(c, address, unary<T, U>(load<T>(c, address)));
}

// Test memory: CW from the value (64 bits: the CW64 of the 64-bit group).
template <typename T, AddressForm A>
ORVA_INLINE void memory_test(Cpu& c, const uint8_t* code) {
  const T v = load<T>(c, form_address<A>(c, code).address);
  if constexpr (sizeof(T) == 8)
    c.cw = cw64(v);
  else
    c.cw = cw_from(v);
}

// ---- The 64-bit group (opcode 255) ----------------------------------------------------

enum class Op64 : uint8_t { SHL, SHR, ROL, ROR, ADD, SUB, MUL, DIV, REM, OR, AND, XOR, CMP, TEST };

// Applies a 64-bit operation; returns the value to store (CMP and TEST store
// nothing: the caller ignores their result). `imm_form` selects the CW rules
// of the immediate forms, where the quotient sets CW.
template <Op64 OP, bool imm_form>
ORVA_INLINE uint64_t apply64(Cpu& c, uint64_t d, uint64_t s) {
  const unsigned n = static_cast<unsigned>(s & 63);
  switch (OP) {
    case Op64::SHL: {
      const uint64_t r = d << n;
      c.cw = cw64(r);
      return r;
    }
    case Op64::SHR: {
      const uint64_t r = shift_right(d, n, c.sm);
      c.cw = cw64(r);
      return r;
    }
    case Op64::ROL: {
      const uint64_t r = std::rotl(d, static_cast<int>(n));
      c.cw = cw64(r);
      return r;
    }
    case Op64::ROR: {
      const uint64_t r = std::rotr(d, static_cast<int>(n));
      c.cw = cw64(r);
      return r;
    }
    case Op64::ADD: return d + s;
    case Op64::SUB: {
      const uint64_t r = d - s;
      c.cw = cw64(r);
      return r;
    }
    case Op64::MUL: return d * s;
    case Op64::DIV: {
      const uint64_t r = divide(d, s, c.sm);
      if (imm_form) c.cw = cw64(r);
      return r;
    }
    case Op64::REM: return remainder(d, s, c.sm);
    case Op64::OR: return d | s;
    case Op64::AND: return d & s;
    case Op64::XOR: return d ^ s;
    case Op64::CMP: c.cw = cw64(d - s); return d;
    case Op64::TEST: c.cw = cw64(d & s); return d;
  }
  return d;
}

constexpr bool op64_stores(Op64 op) { return op != Op64::CMP && op != Op64::TEST; }

// Register form: Q[X.hi] op= Q[X.lo] (shift counts: B[X.lo]).
template <Op64 OP>
ORVA_INLINE void int64_reg_reg(Cpu& c, const Operands<Form::S_HL>& o) {
  const uint64_t src = (OP <= Op64::ROR) ? rget<uint8_t>(c, o.lo) : rget<uint64_t>(c, o.lo);
  const uint64_t r = apply64<OP, false>(c, rget<uint64_t>(c, o.hi), src);
  if constexpr (op64_stores(OP)) rset<uint64_t>(c, o.hi, r);
}

// Immediate forms: Q[X] op= I64(4), or shifted by the count byte at offset 4.
template <Op64 OP>
ORVA_INLINE void int64_reg_imm(Cpu& c, const Operands<Form::S_X_I64>& o) {
  const uint64_t r = apply64<OP, true>(c, rget<uint64_t>(c, o.x), o.imm);
  if constexpr (op64_stores(OP)) rset<uint64_t>(c, o.x, r);
}
template <Op64 OP>
ORVA_INLINE void int64_reg_count(Cpu& c, const Operands<Form::S_X_C8>& o) {
  rset<uint64_t>(c, o.x, apply64<OP, true>(c, rget<uint64_t>(c, o.x), o.count));
}

ORVA_INLINE void xchg64(Cpu& c, const Operands<Form::S_HL>& o) {
  const uint64_t a = rget<uint64_t>(c, o.hi);
  const uint64_t b = rget<uint64_t>(c, o.lo);
  rset<uint64_t>(c, o.hi, b);
  rset<uint64_t>(c, o.lo, a);
}

ORVA_INLINE void move64(Cpu& c, const Operands<Form::S_HL>& o) { rset<uint64_t>(c, o.hi, rget<uint64_t>(c, o.lo)); }

// Q[X.hi] <- the narrower register at X.lo, zero-extended.
template <typename From>
ORVA_INLINE void zero_extend64(Cpu& c, const Operands<Form::S_HL>& o) {
  rset<uint64_t>(c, o.hi, rget<From>(c, o.lo));
}

template <Unary U>
ORVA_INLINE void unary64(Cpu& c, const Operands<Form::S_X>& o) {
  const uint64_t r = unary<uint64_t, U>(rget<uint64_t>(c, o.x));
  rset<uint64_t>(c, o.x, r);
  c.cw = cw64(r);
}

// In-place extensions to 64 bits: 8 and 16 signed, 32 unsigned.
template <typename From>
ORVA_INLINE void extend64(Cpu& c, const Operands<Form::S_X>& o) {
  if constexpr (std::is_signed_v<From>)
    rset<uint64_t>(c, o.x, static_cast<uint64_t>(int64_t{rget<From>(c, o.x)}));
  else
    rset<uint64_t>(c, o.x, rget<From>(c, o.x));
}

}  // namespace orva
