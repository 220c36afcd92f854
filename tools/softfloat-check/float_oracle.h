// What the software single-precision routines are checked against: the host's
// binary32 arithmetic wherever IEEE 754 fixes the result, and the machine's
// fixed NaN rules where a NaN is involved. Also a generator of operand
// patterns biased towards the cases where rounding is delicate.
// Shared by the unit tests and the softfloat-check tool.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "vm/soft_float.h"

namespace orva::softfloat_check {

enum class Routine { Add, Sub, Mul, Div, Sqrt };

inline const char* routine_name(Routine r) {
  switch (r) {
    case Routine::Add: return "add";
    case Routine::Sub: return "sub";
    case Routine::Mul: return "mul";
    case Routine::Div: return "div";
    case Routine::Sqrt: return "sqrt";
  }
  return "?";
}

inline bool is_nan_pattern(uint32_t x) { return (x & 0x7FFFFFFFu) > 0x7F800000u; }

inline uint32_t run_soft(Routine r, uint32_t a, uint32_t b) {
  switch (r) {
    case Routine::Add: return soft_add(a, b);
    case Routine::Sub: return soft_sub(a, b);
    case Routine::Mul: return soft_mul(a, b);
    case Routine::Div: return soft_div(a, b);
    case Routine::Sqrt: return soft_sqrt(a);
  }
  return 0;
}

// The host's binary32 result. The operands go through volatile floats so that
// the compiler cannot fold or widen the operation.
inline uint32_t run_host(Routine r, uint32_t a, uint32_t b) {
  volatile float x = std::bit_cast<float>(a);
  volatile float y = std::bit_cast<float>(b);
  float z = 0.0f;
  switch (r) {
    case Routine::Add: z = x + y; break;
    case Routine::Sub: z = x - y; break;
    case Routine::Mul: z = x * y; break;
    case Routine::Div: z = x / y; break;
    case Routine::Sqrt: z = std::sqrt(static_cast<float>(x)); break;
  }
  volatile float out = z;
  return std::bit_cast<uint32_t>(static_cast<float>(out));
}

// The machine's NaN result when an operand is a NaN or the operation is
// invalid (the host's NaN is a different, host-specific choice).
inline uint32_t machine_nan(Routine r, uint32_t a, uint32_t b) {
  constexpr uint32_t quiet = 0x00400000u;
  if (r == Routine::Sqrt) return is_nan_pattern(a) ? (a | quiet) : 0x7FFFFFFFu;
  const bool a_nan = is_nan_pattern(a);
  const bool b_nan = is_nan_pattern(b);
  if (a_nan || b_nan) {
    const bool a_quiet = a_nan && (a & quiet) != 0;
    const bool b_signaling = b_nan && (b & quiet) == 0;
    if (a_nan && !(a_quiet && b_signaling)) return a | quiet;
    return b | quiet;  // in subtraction too, the second operand keeps its sign
  }
  return r == Routine::Mul ? 0x7FC00000u : 0x7FFFFFFFu;
}

// The result the routine must give: the host's wherever no NaN is involved.
inline uint32_t expected_result(Routine r, uint32_t a, uint32_t b) {
  const uint32_t host = run_host(r, a, b);
  const bool nan_in = is_nan_pattern(a) || (r != Routine::Sqrt && is_nan_pattern(b));
  if (nan_in || is_nan_pattern(host)) return machine_nan(r, a, b);
  return host;
}

// Operand patterns with every sign, exponents often equal or adjacent (where
// addition cancels), often subnormal, often near the boundaries where a
// product or quotient overflows or underflows, and fractions that are often
// sparse or runs of ones (exact results and ties).
class PatternGenerator {
 public:
  explicit PatternGenerator(uint64_t seed) : rng_(seed) {}

  uint32_t operand() { return pack(any_exponent()); }

  // A second operand for routine r, given the first.
  uint32_t partner(Routine r, uint32_t a) {
    const int ea = static_cast<int>((a >> 23) & 0xFF);
    const uint32_t pick = next(100);
    int eb;
    if (pick < 35) {
      eb = ea + static_cast<int>(next(7)) - 3;
    } else if (pick < 50) {
      eb = ea + static_cast<int>(next(61)) - 30;
    } else if (pick < 70 && (r == Routine::Mul || r == Routine::Div)) {
      // Aim the result's exponent at the subnormal range or the top.
      const int target = next(2) ? static_cast<int>(next(30)) - 26 : 250 + static_cast<int>(next(6));
      eb = r == Routine::Mul ? target + 127 - ea : ea + 127 - target;
    } else {
      eb = any_exponent();
    }
    if (eb < 0) eb = 0;
    if (eb > 255) eb = 255;
    return pack(eb);
  }

 private:
  uint32_t next(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

  int any_exponent() {
    const uint32_t pick = next(32);
    if (pick < 6) return 0;
    if (pick == 6) return 255;
    if (pick == 7) return next(2) ? 1 : 254;
    return static_cast<int>(next(256));
  }

  uint32_t fraction() {
    const uint32_t r = static_cast<uint32_t>(rng_()) & 0x7FFFFFu;
    const uint32_t k = next(24);
    switch (next(6)) {
      case 0: return r & ~((1u << k) - 1);          // low bits clear
      case 1: return (1u << k) - 1;                 // a run of ones at the bottom
      case 2: return 0x7FFFFFu & ~((1u << k) - 1);  // a run of ones at the top
      case 3: return (r & (0x7FFFFFu << k)) | (next(2) ? 1u : 0u);
      default: return r;
    }
  }

  uint32_t pack(int exponent) {
    const uint32_t sign = next(2) ? 0x80000000u : 0u;
    return sign | (static_cast<uint32_t>(exponent) << 23) | fraction();
  }

  std::mt19937_64 rng_;
};

}  // namespace orva::softfloat_check
