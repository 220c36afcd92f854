// Single-precision arithmetic on 32-bit patterns, using integer operations
// only.
//
// Inside the routines a finite non-zero value is held as a biased exponent e
// and a 27-bit significand s whose leading bit is bit 26: the value is
// s × 2^(e − 127 − 26). The three bits below the 24 significant ones are the
// guard, round and sticky bits; the sticky bit is the OR of every bit that was
// shifted out below it, so it tells whether the exact value lies above the
// bits that were kept. With those three bits one rounding step gives the
// correctly rounded result (nearest, ties to even).
#include "vm/soft_float.h"

#include <bit>

namespace orva {

namespace {

constexpr uint32_t SIGN_BIT = 0x80000000u;
constexpr uint32_t MAGNITUDE = 0x7FFFFFFFu;
constexpr uint32_t QUIET_BIT = 0x00400000u;
constexpr uint32_t FRACTION = 0x007FFFFFu;
constexpr uint32_t HIDDEN_BIT = 0x00800000u;
constexpr uint32_t INFINITY_BITS = 0x7F800000u;

// The NaN produced by zero times infinity.
constexpr uint32_t NAN_ZERO_TIMES_INFINITY = 0x7FC00000u;
// The NaN produced by every other invalid operation: the sum of opposite
// infinities, 0/0, ∞/∞ and the square root of a negative number.
constexpr uint32_t NAN_INVALID = 0x7FFFFFFFu;

constexpr int32_t MAX_EXPONENT = 255;
constexpr int32_t WORK_BITS = 27;  // significand with guard, round and sticky
constexpr uint32_t WORK_LEAD = 1u << (WORK_BITS - 1);

bool is_nan(uint32_t x) { return (x & MAGNITUDE) > INFINITY_BITS; }
bool is_inf(uint32_t x) { return (x & MAGNITUDE) == INFINITY_BITS; }
bool is_zero(uint32_t x) { return (x & MAGNITUDE) == 0; }
bool is_signaling(uint32_t x) { return is_nan(x) && (x & QUIET_BIT) == 0; }

// NaN result of a two-operand routine where at least one operand is a NaN:
// the first operand, quieted, unless it is quiet and the second signals.
uint32_t propagate_nan(uint32_t a, uint32_t b) {
  if (is_nan(a) && !((a & QUIET_BIT) != 0 && is_signaling(b))) return a | QUIET_BIT;
  return b | QUIET_BIT;
}

// Shifts right by n (n >= 0), folding every bit shifted out into bit 0.
// A non-zero value shifted past all its bits leaves only the sticky bit.
uint32_t shift_right_sticky(uint32_t s, int32_t n) {
  if (n == 0) return s;
  if (n >= 32) return s != 0 ? 1u : 0u;
  return (s >> n) | ((s & ((1u << n) - 1)) != 0 ? 1u : 0u);
}

// Exact integer square root by the restoring method, one result bit per
// step; used where speed does not matter (building the seed table).
constexpr uint64_t restoring_sqrt(uint64_t n) {
  uint64_t root = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > n) bit >>= 2;
  for (; bit != 0; bit >>= 2) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return root;
}

// Seeds for the reciprocal square root: entry k (64..255) is 2^31 / √X at
// the middle of the interval X ∈ [k/64, (k+1)/64), within 2^-8 of the true
// value anywhere in the interval.
struct RsqrtSeeds {
  uint32_t seed[256] = {};
  constexpr RsqrtSeeds() {
    for (uint32_t k = 64; k < 256; ++k) {
      // 2^31 / √((2k+1)/128) = 8 √(2^63 / (2k+1))
      seed[k] = static_cast<uint32_t>(restoring_sqrt((uint64_t{1} << 63) / (2 * k + 1)) << 3);
    }
  }
};
constexpr RsqrtSeeds RSQRT_SEEDS;

// ⌊√n⌋ for n in [2^52, 2^54) whose low 22 bits are zero.
uint64_t integer_sqrt(uint64_t n) {
  // x is n / 2^22 read as X = x / 2^30 in [1, 4); y is 1/√X scaled by 2^31.
  const uint64_t x = n >> 22;
  uint64_t y = RSQRT_SEEDS.seed[x >> 24];
  // Two Newton steps y ← y (3 − X y²) / 2 take the error from 2^-8 to
  // about 2^-30.
  for (int step = 0; step < 2; ++step) {
    const uint64_t y2 = (y * y) >> 31;    // Y², scaled by 2^31
    const uint64_t xy2 = (x * y2) >> 30;  // X Y², scaled by 2^31
    const uint64_t three_minus = (uint64_t{3} << 31) - xy2;
    y = (y * three_minus) >> 32;
  }
  // √n = √X × 2^26 = X Y × 2^26, within about one unit; settle it exactly.
  uint64_t root = (x * y) >> 35;
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

struct Unpacked {
  int32_t exponent;      // biased; below 1 for a normalized subnormal
  uint32_t significand;  // 24 bits, leading bit at bit 23
};

// Finite non-zero operand → exponent and normalized 24-bit significand.
Unpacked unpack(uint32_t x) {
  const int32_t e = static_cast<int32_t>((x >> 23) & 0xFF);
  const uint32_t f = x & FRACTION;
  if (e == 0) {
    const int32_t shift = std::countl_zero(f) - 8;
    return {1 - shift, f << shift};
  }
  return {e, f | HIDDEN_BIT};
}

// Rounds a working-form value (non-zero s, leading bit at bit 26 unless the
// value is below the normal range) to nearest even and packs it.
uint32_t round_pack(uint32_t sign, int32_t e, uint32_t s) {
  if (e >= MAX_EXPONENT) return sign | INFINITY_BITS;
  if (e < 1) {
    // Below the normal range: move into subnormal position, where the
    // exponent field is 0 but the scale is that of exponent 1.
    s = shift_right_sticky(s, 1 - e);
    e = 1;
  }
  const uint32_t low = s & 7;
  if (low != 0 && !(low == 4 && (s & 8) == 0)) s += 4;
  s >>= 3;
  // s now holds the hidden bit (or not, for a subnormal) at bit 23; adding it
  // onto the exponent field carries a rounded-up 2^24 into the exponent and
  // a subnormal rounded up to 2^23 into the smallest normal. A carry out of
  // exponent 254 lands exactly on the infinity pattern.
  return sign | ((static_cast<uint32_t>(e - 1) << 23) + s);
}

// a + b where neither is a NaN.
uint32_t add_numbers(uint32_t a, uint32_t b) {
  const uint32_t sign_a = a & SIGN_BIT;
  const uint32_t sign_b = b & SIGN_BIT;
  if (is_inf(a)) {
    if (is_inf(b) && sign_a != sign_b) return NAN_INVALID;
    return a;
  }
  if (is_inf(b)) return b;
  if (is_zero(a)) {
    // Two zeros sum to −0 only when both are −0.
    if (is_zero(b)) return sign_a & sign_b;
    return b;
  }
  if (is_zero(b)) return a;

  // Make a the operand of larger magnitude; the result takes its sign.
  if ((a & MAGNITUDE) < (b & MAGNITUDE)) {
    const uint32_t t = a;
    a = b;
    b = t;
  }
  const uint32_t sign = a & SIGN_BIT;
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  int32_t e = ua.exponent;
  const uint32_t sa = ua.significand << 3;
  const uint32_t sb = shift_right_sticky(ub.significand << 3, ua.exponent - ub.exponent);

  uint32_t s;
  if (sign_a == sign_b) {
    s = sa + sb;
    if (s & (WORK_LEAD << 1)) {
      s = (s >> 1) | (s & 1);
      ++e;
    }
  } else {
    s = sa - sb;
    if (s == 0) return 0;  // exact cancellation gives +0
    const int32_t shift = std::countl_zero(s) - (32 - WORK_BITS);
    s <<= shift;
    e -= shift;
  }
  return round_pack(sign, e, s);
}

}  // namespace

uint32_t soft_add(uint32_t a, uint32_t b) {
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
  return add_numbers(a, b);
}

uint32_t soft_sub(uint32_t a, uint32_t b) {
  // A NaN second operand keeps its own sign.
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
  return add_numbers(a, b ^ SIGN_BIT);
}

uint32_t soft_mul(uint32_t a, uint32_t b) {
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
  const uint32_t sign = (a ^ b) & SIGN_BIT;
  if (is_inf(a) || is_inf(b)) {
    if (is_zero(a) || is_zero(b)) return NAN_ZERO_TIMES_INFINITY;
    return sign | INFINITY_BITS;
  }
  if (is_zero(a) || is_zero(b)) return sign;

  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  // The product of two 24-bit significands has 47 or 48 bits; keep the top
  // 27 with the rest folded into the sticky bit.
  const uint64_t p = static_cast<uint64_t>(ua.significand) * ub.significand;
  int32_t e = ua.exponent + ub.exponent - 127;
  int32_t drop = 20;
  if (p >> 47) {
    drop = 21;
    ++e;
  }
  uint32_t s = static_cast<uint32_t>(p >> drop);
  if (p & ((uint64_t{1} << drop) - 1)) s |= 1;
  return round_pack(sign, e, s);
}

uint32_t soft_div(uint32_t a, uint32_t b) {
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b);
  const uint32_t sign = (a ^ b) & SIGN_BIT;
  if (is_inf(a)) {
    if (is_inf(b)) return NAN_INVALID;
    return sign | INFINITY_BITS;
  }
  if (is_zero(a)) {
    if (is_zero(b)) return NAN_INVALID;
    return sign;
  }
  if (is_inf(b)) return sign;
  if (is_zero(b)) return sign | INFINITY_BITS;

  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  uint64_t dividend = ua.significand;
  int32_t e = ua.exponent - ub.exponent + 127;
  if (ua.significand < ub.significand) {
    // Keep the quotient in [1, 2) so that it fills all 27 working bits.
    dividend <<= 1;
    --e;
  }
  // 27 quotient bits at once: the integer quotient is exactly the result of
  // long division carried to that many places, and the remainder tells
  // whether anything lies beyond them.
  dividend <<= WORK_BITS - 1;
  const uint64_t q = dividend / ub.significand;
  const uint64_t r = dividend % ub.significand;
  uint32_t s = static_cast<uint32_t>(q);
  if (r != 0) s |= 1;
  return round_pack(sign, e, s);
}

uint32_t soft_neg(uint32_t a) { return a ^ SIGN_BIT; }

uint32_t soft_sqrt(uint32_t a) {
  if (is_nan(a)) return a | QUIET_BIT;
  if (is_zero(a)) return a;  // √−0 is −0
  if (a & SIGN_BIT) return NAN_INVALID;
  if (is_inf(a)) return a;

  const Unpacked ua = unpack(a);
  // The value is m × 2^(E − 23) with E the unbiased exponent. Make E even
  // (doubling m), then take the integer root of m × 2^29, which has 27 bits:
  // √(m × 2^29) × 2^(E/2 − 26) is the root.
  int32_t e = ua.exponent - 127;
  uint64_t n = ua.significand;
  if (e & 1) {
    n <<= 1;
    --e;
  }
  n <<= 29;

  // The integer root of n, which lies in [2^52, 2^54): an estimate from
  // Newton steps on the reciprocal root, made exact by comparing squares.
  const uint64_t root = integer_sqrt(n);
  const uint64_t rem = n - root * root;
  uint32_t s = static_cast<uint32_t>(root);
  if (rem != 0) s |= 1;
  return round_pack(0, e / 2 + 127, s);
}

}  // namespace orva
