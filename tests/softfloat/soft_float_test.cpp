// The software single-precision routines against the host's binary32
// arithmetic (wherever no NaN is involved) and against the machine's fixed
// NaN and special-value rules.
#include "vm/soft_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "softfloat-check/float_oracle.h"

namespace orva {
namespace softfloat_check {
// ctest and failure messages show a routine by its name.
void PrintTo(Routine r, std::ostream* os) { *os << routine_name(r); }
}  // namespace softfloat_check

namespace {

using softfloat_check::expected_result;
using softfloat_check::PatternGenerator;
using softfloat_check::Routine;
using softfloat_check::routine_name;
using softfloat_check::run_soft;

// Gives eight zero-padded digits, so failures show bit patterns. The ten characters and the
// terminator fit the 16-byte buffer.
std::string hex(uint32_t x) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", x);
  return buf;
}

// Number of random pairs per routine; ORVA_SOFTFLOAT_PAIRS overrides it.
uint64_t sweep_pairs() {
  if (const char* env = std::getenv("ORVA_SOFTFLOAT_PAIRS")) {
    const uint64_t n = std::strtoull(env, nullptr, 10);
    // strtoull returns 0 for text that is not a number, so such a value falls back to the default,
    // as does an explicit 0. Callers can rely on a nonzero count, which the strided test divides
    // by.
    if (n > 0) return n;
  }
  return 1'000'000;
}

// Collects mismatches, reporting the first few in full.
class MismatchLog {
 public:
  explicit MismatchLog(Routine r) : routine_(r) {}
  // Compares bit patterns, not float values, so +0 and -0 count as different and NaN payloads must
  // match too.
  void check(uint32_t a, uint32_t b) {
    const uint32_t want = expected_result(routine_, a, b);
    const uint32_t got = run_soft(routine_, a, b);
    if (got == want) return;
    // Every mismatch is counted but only the first ten are printed, so a broken routine does not
    // flood the log in a sweep of a million pairs. The tests compare the count with 0 at the end.
    if (++count_ <= 10) {
      ADD_FAILURE() << routine_name(routine_) << "(" << hex(a) << ", " << hex(b) << ") = " << hex(got) << ", expected "
                    << hex(want);
    }
  }
  uint64_t count() const { return count_; }

 private:
  Routine routine_;
  uint64_t count_ = 0;
};

// The host oracle is only meaningful if the host keeps subnormals and rounds
// to nearest even.
TEST(SoftFloatOracle, HostKeepsSubnormalsAndRoundsToEven) {
  // The smallest subnormal times 1 must stay itself, and the smallest normal over 2 must give a
  // subnormal. A host that flushes subnormals to zero would return 0 for both.
  ASSERT_EQ(softfloat_check::run_host(Routine::Mul, 0x00000001u, 0x3F800000u), 0x00000001u);
  ASSERT_EQ(softfloat_check::run_host(Routine::Div, 0x00800000u, 0x40000000u), 0x00400000u);
  // 2^-24 is half an ulp of 1, so both sums are ties. 1 is already even and stays, while
  // 0x3F800001 is odd and goes up to 0x3F800002. Rounding ties always down or always up would fail
  // one of the two.
  ASSERT_EQ(softfloat_check::run_host(Routine::Add, 0x3F800000u, 0x33800000u), 0x3F800000u);
  ASSERT_EQ(softfloat_check::run_host(Routine::Add, 0x3F800001u, 0x33800000u), 0x3F800002u);
}

// One row of the table: a routine, its operands as bit patterns and the exact pattern it must
// return. Sqrt has a single operand, so its rows set b to 0.
struct SpecialCase {
  const char* what;
  Routine routine;
  uint32_t a;
  uint32_t b;
  uint32_t expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the description in
// place of the raw bytes of the row.
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.what; }

// Binary32 has a sign bit, eight exponent bits biased by 127 and 23 fraction bits. 1.0 has
// exponent field 127, and 127 << 23 is 0x3F800000.
constexpr uint32_t ONE = 0x3F800000u;
constexpr uint32_t TWO = 0x40000000u;
constexpr uint32_t THREE = 0x40400000u;
constexpr uint32_t NEG_ONE = 0xBF800000u;
constexpr uint32_t POS_ZERO = 0x00000000u;
constexpr uint32_t NEG_ZERO = 0x80000000u;
constexpr uint32_t PINF = 0x7F800000u;
constexpr uint32_t NINF = 0xFF800000u;
// Exponent field 254 with a full fraction. The next pattern up is infinity, so a rounding carry
// out of the fraction gives the right overflow result.
constexpr uint32_t MAX_FINITE = 0x7F7FFFFFu;
constexpr uint32_t MIN_SUB = 0x00000001u;
// One below MIN_NORMAL as an integer, so adding the smallest subnormal carries into the exponent
// field and gives the smallest normal.
constexpr uint32_t MAX_SUB = 0x007FFFFFu;
constexpr uint32_t MIN_NORMAL = 0x00800000u;

// Quieting a NaN sets bit 0x00400000 and keeps sign and payload: 0x7F800001 becomes 0x7FC00001.
// With two NaNs the first is returned, except that a quiet first yields to a signaling second. Sub
// keeps the sign of a NaN in b, so it may not negate b before the NaN check. Invalid operations
// give 0x7FFFFFFF, but Mul gives 0x7FC00000. At the top of the range one ulp is 2^104, so adding
// 0x73000000, which is 2^103, is a tie and rounds to infinity, while 0x72FFFFFF leaves the largest
// value unchanged.
const SpecialCase SPECIAL_CASES[] = {
    {"1 + 2", Routine::Add, ONE, TWO, 0x40400000u},
    {"1 / 3", Routine::Div, ONE, THREE, 0x3EAAAAABu},
    {"sqrt 2", Routine::Sqrt, TWO, 0, 0x3FB504F3u},
    {"sqrt 4 is exact", Routine::Sqrt, 0x40800000u, 0, TWO},
    // Rounding decided by the sticky bit far below the kept bits.
    {"1 + 2^-24 is a tie to even", Routine::Add, ONE, 0x33800000u, ONE},
    {"1 + a bit above 2^-24 rounds up", Routine::Add, ONE, 0x33800001u, 0x3F800001u},
    {"odd + 2^-24 is a tie to the even above", Routine::Add, 0x3F800001u, 0x33800000u, 0x3F800002u},
    {"1 - 2^-25 - tiny rounds down", Routine::Sub, ONE, 0x33000001u, 0x3F7FFFFFu},
    {"1 + 2^-17, exponents 17 apart", Routine::Add, ONE, 0x37000000u, 0x3F800040u},
    {"1 + 2^-40 sticky only", Routine::Add, ONE, 0x2B800000u, ONE},
    // NaN operands.
    {"quiet + signaling gives the second quieted", Routine::Add, 0x7FC00001u, 0x7F800002u, 0x7FC00002u},
    {"signaling + quiet gives the first quieted", Routine::Add, 0x7F800001u, 0x7FC00002u, 0x7FC00001u},
    {"quiet + quiet gives the first", Routine::Add, 0xFFC00003u, 0x7FC00004u, 0xFFC00003u},
    {"signaling + signaling gives the first quieted", Routine::Mul, 0xFF800003u, 0x7F800004u, 0xFFC00003u},
    {"number + NaN gives the NaN quieted", Routine::Div, ONE, 0xFF812345u, 0xFFC12345u},
    {"1 - negative signaling NaN keeps its sign", Routine::Sub, ONE, 0xFF800005u, 0xFFC00005u},
    {"1 - positive quiet NaN keeps its sign", Routine::Sub, ONE, 0x7FC00007u, 0x7FC00007u},
    {"NaN - 1 gives the first", Routine::Sub, 0xFF800009u, ONE, 0xFFC00009u},
    {"NaN times zero is the NaN", Routine::Mul, 0x7FA00000u, POS_ZERO, 0x7FE00000u},
    {"infinity times NaN is the NaN", Routine::Mul, PINF, 0xFFC00011u, 0xFFC00011u},
    {"zero over NaN is the NaN", Routine::Div, POS_ZERO, 0x7F800001u, 0x7FC00001u},
    {"sqrt of a signaling NaN", Routine::Sqrt, 0xFF800001u, 0, 0xFFC00001u},
    {"sqrt of a quiet NaN", Routine::Sqrt, 0x7FC0ABCDu, 0, 0x7FC0ABCDu},
    // Invalid operations.
    {"inf + -inf", Routine::Add, PINF, NINF, 0x7FFFFFFFu},
    {"-inf + inf", Routine::Add, NINF, PINF, 0x7FFFFFFFu},
    {"inf - inf", Routine::Sub, PINF, PINF, 0x7FFFFFFFu},
    {"-inf - -inf", Routine::Sub, NINF, NINF, 0x7FFFFFFFu},
    {"inf - -inf", Routine::Sub, PINF, NINF, PINF},
    {"inf + inf", Routine::Add, PINF, PINF, PINF},
    {"0 * inf", Routine::Mul, POS_ZERO, PINF, 0x7FC00000u},
    {"inf * -0", Routine::Mul, PINF, NEG_ZERO, 0x7FC00000u},
    {"-inf * 0", Routine::Mul, NINF, POS_ZERO, 0x7FC00000u},
    {"0 / 0", Routine::Div, POS_ZERO, POS_ZERO, 0x7FFFFFFFu},
    {"-0 / 0", Routine::Div, NEG_ZERO, POS_ZERO, 0x7FFFFFFFu},
    {"inf / -inf", Routine::Div, PINF, NINF, 0x7FFFFFFFu},
    {"sqrt -1", Routine::Sqrt, NEG_ONE, 0, 0x7FFFFFFFu},
    {"sqrt -inf", Routine::Sqrt, NINF, 0, 0x7FFFFFFFu},
    {"sqrt of the negative smallest subnormal", Routine::Sqrt, 0x80000001u, 0, 0x7FFFFFFFu},
    {"sqrt -0", Routine::Sqrt, NEG_ZERO, 0, NEG_ZERO},
    {"sqrt +0", Routine::Sqrt, POS_ZERO, 0, POS_ZERO},
    {"sqrt inf", Routine::Sqrt, PINF, 0, PINF},
    // Infinities and zeros.
    {"1 / -0", Routine::Div, ONE, NEG_ZERO, NINF},
    {"-1 / -0", Routine::Div, NEG_ONE, NEG_ZERO, PINF},
    {"-inf / 0", Routine::Div, NINF, POS_ZERO, NINF},
    {"inf / -1", Routine::Div, PINF, NEG_ONE, NINF},
    {"-1 / inf", Routine::Div, NEG_ONE, PINF, NEG_ZERO},
    {"-0 / 1", Routine::Div, NEG_ZERO, ONE, NEG_ZERO},
    {"0 / -inf", Routine::Div, POS_ZERO, NINF, NEG_ZERO},
    {"0 * largest", Routine::Mul, POS_ZERO, MAX_FINITE, POS_ZERO},
    {"-0 * 1", Routine::Mul, NEG_ZERO, ONE, NEG_ZERO},
    {"-0 * -subnormal", Routine::Mul, NEG_ZERO, 0x80000005u, POS_ZERO},
    {"-inf * -2", Routine::Mul, NINF, 0xC0000000u, PINF},
    {"+0 + +0", Routine::Add, POS_ZERO, POS_ZERO, POS_ZERO},
    {"+0 + -0", Routine::Add, POS_ZERO, NEG_ZERO, POS_ZERO},
    {"-0 + +0", Routine::Add, NEG_ZERO, POS_ZERO, POS_ZERO},
    {"-0 + -0", Routine::Add, NEG_ZERO, NEG_ZERO, NEG_ZERO},
    {"+0 - +0", Routine::Sub, POS_ZERO, POS_ZERO, POS_ZERO},
    {"+0 - -0", Routine::Sub, POS_ZERO, NEG_ZERO, POS_ZERO},
    {"-0 - +0", Routine::Sub, NEG_ZERO, POS_ZERO, NEG_ZERO},
    {"-0 - -0", Routine::Sub, NEG_ZERO, NEG_ZERO, POS_ZERO},
    {"x + -x is +0", Routine::Add, 0xC0490FDBu, 0x40490FDBu, POS_ZERO},
    {"-x - -x is +0", Routine::Sub, 0x80000003u, 0x80000003u, POS_ZERO},
    {"-0 + x is x", Routine::Add, NEG_ZERO, 0x80000003u, 0x80000003u},
    {"x - 0 is x", Routine::Sub, 0x00012345u, POS_ZERO, 0x00012345u},
    // Overflow and underflow.
    {"largest * 2 overflows", Routine::Mul, MAX_FINITE, TWO, PINF},
    {"-largest - largest overflows", Routine::Sub, 0xFF7FFFFFu, MAX_FINITE, NINF},
    {"largest + half an ulp rounds to infinity", Routine::Add, MAX_FINITE, 0x73000000u, PINF},
    {"largest + just under half an ulp stays", Routine::Add, MAX_FINITE, 0x72FFFFFFu, MAX_FINITE},
    {"largest / 0.5 overflows", Routine::Div, 0xFF7FFFFFu, 0x3F000000u, NINF},
    {"smallest subnormal squared is +0", Routine::Mul, MIN_SUB, MIN_SUB, POS_ZERO},
    {"-smallest subnormal * smallest is -0", Routine::Mul, 0x80000001u, MIN_SUB, NEG_ZERO},
    {"smallest normal / 2 is subnormal", Routine::Div, MIN_NORMAL, TWO, 0x00400000u},
    {"smallest subnormal / 2 ties to +0", Routine::Div, MIN_SUB, TWO, POS_ZERO},
    {"3 * smallest subnormal / 2 ties to 2", Routine::Div, 0x00000003u, TWO, 0x00000002u},
    {"subnormal rounds up into the smallest normal", Routine::Mul, 0x00FFFFFFu, 0x3F000000u, MIN_NORMAL},
    {"largest + smallest subnormal", Routine::Add, MAX_SUB, MIN_SUB, MIN_NORMAL},
    {"smallest normal - smallest subnormal", Routine::Sub, MIN_NORMAL, MIN_SUB, MAX_SUB},
    {"sqrt of the smallest subnormal", Routine::Sqrt, MIN_SUB, 0, 0x1A3504F3u},
    {"sqrt of the largest finite", Routine::Sqrt, MAX_FINITE, 0, 0x5F7FFFFFu},
};

class SoftFloatSpecialCases : public testing::TestWithParam<SpecialCase> {};

TEST_P(SoftFloatSpecialCases, GivesTheFixedResult) {
  const SpecialCase& c = GetParam();
  // Both sides are turned into hex text, since a failure would otherwise print the patterns in
  // decimal.
  EXPECT_EQ(hex(run_soft(c.routine, c.a, c.b)), hex(c.expected))
      << c.what << ": " << routine_name(c.routine) << "(" << hex(c.a) << ", " << hex(c.b) << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, SoftFloatSpecialCases, testing::ValuesIn(SPECIAL_CASES),
                         [](const testing::TestParamInfo<SpecialCase>& info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores. The descriptions contain spaces and signs, so the
                           // routine name is used, with the row index to tell its rows apart.
                           return std::string(routine_name(info.param.routine)) + "_" + std::to_string(info.index);
                         });

// Boundary patterns of every class, in both signs.
std::vector<uint32_t> boundary_patterns() {
  const uint32_t magnitudes[] = {
      0x00000000u,                                         // zero
      0x00000001u, 0x00000002u, 0x00000003u,               // smallest subnormals
      0x00400000u, 0x007FFFFEu, 0x007FFFFFu,               // larger subnormals
      0x00800000u, 0x00800001u, 0x00FFFFFFu, 0x01000000u,  // smallest normals
      0x3F7FFFFFu, 0x3F800000u, 0x3F800001u,               // one ulp around 1
      0x3FFFFFFFu, 0x40000000u, 0x40000001u,               // around 2
      0x40400000u, 0x3EAAAAABu, 0x3FB504F3u,               // 3, 1/3, sqrt 2
      0x4B7FFFFFu, 0x4B800000u, 0x4B800001u,               // around 2^24
      0x33800000u, 0x33800001u, 0x337FFFFFu,               // around 2^-24
      0x5F7FFFFFu, 0x5F800000u, 0x1F800000u, 0x1F7FFFFFu,  // around 2^64, 2^-64
      0x7F000000u, 0x7F7FFFFEu, 0x7F7FFFFFu,               // largest finite
      0x7F800000u,                                         // infinity
      0x7FC00000u, 0x7FC00001u, 0x7FFFFFFFu,               // quiet NaNs
      0x7F800001u, 0x7FA00000u, 0x7FBFFFFFu,               // signaling NaNs
  };
  std::vector<uint32_t> out;
  for (uint32_t m : magnitudes) {
    out.push_back(m);
    // Setting the top bit adds the negative twin, which also yields -0, -infinity and NaNs with
    // the sign set. The 40 magnitudes become 80 patterns.
    out.push_back(m | 0x80000000u);
  }
  return out;
}

class SoftFloatBinary : public testing::TestWithParam<Routine> {};

TEST_P(SoftFloatBinary, BoundaryPatternsCrossedPairwise) {
  const std::vector<uint32_t> patterns = boundary_patterns();
  MismatchLog log(GetParam());
  // 80 x 80 gives 6400 pairs for each routine. Both operand orders occur, which matters for Sub
  // and Div and for the choice between two NaNs.
  for (uint32_t a : patterns)
    for (uint32_t b : patterns) log.check(a, b);
  EXPECT_EQ(log.count(), 0u);
}

TEST_P(SoftFloatBinary, BiasedRandomPairsMatch) {
  const Routine r = GetParam();
  // The seed is fixed, so a failure can be reproduced, and adding the routine's value gives each
  // routine its own seed.
  PatternGenerator gen(0x5EED0000u + static_cast<uint64_t>(r));
  MismatchLog log(r);
  const uint64_t n = sweep_pairs();
  for (uint64_t i = 0; i < n; ++i) {
    // The first operand is drawn on its own because the choice of its partner depends on it and on
    // the routine.
    const uint32_t a = gen.operand();
    log.check(a, gen.partner(r, a));
  }
  EXPECT_EQ(log.count(), 0u) << "of " << n << " pairs";
}

// Sqrt is left out because it takes one operand; the SoftFloatSqrt tests cover it.
INSTANTIATE_TEST_SUITE_P(Routines, SoftFloatBinary,
                         testing::Values(Routine::Add, Routine::Sub, Routine::Mul, Routine::Div),
                         [](const testing::TestParamInfo<Routine>& info) { return routine_name(info.param); });

TEST(SoftFloatSqrt, BoundaryPatterns) {
  MismatchLog log(Routine::Sqrt);
  // The negative patterns are included: apart from -0 and the NaNs, they must all give the invalid
  // result 0x7FFFFFFF.
  for (uint32_t a : boundary_patterns()) log.check(a, 0);
  EXPECT_EQ(log.count(), 0u);
}

TEST(SoftFloatSqrt, BiasedRandomPatternsMatch) {
  PatternGenerator gen(0x5EED5000u);
  MismatchLog log(Routine::Sqrt);
  const uint64_t n = sweep_pairs();
  for (uint64_t i = 0; i < n; ++i) log.check(gen.operand(), 0);
  EXPECT_EQ(log.count(), 0u) << "of " << n << " patterns";
}

// Every pattern at a fixed odd stride, so that all exponents, both parities
// of the exponent and every part of the fraction are visited.
TEST(SoftFloatSqrt, StridedPatternsMatch) {
  MismatchLog log(Routine::Sqrt);
  const uint64_t n = sweep_pairs();
  // The division is done before the OR. For a million patterns, 2^32 / 1000000 is 4294 and the OR
  // makes it 4295, which visits 999993 patterns. An even stride from 0 would never reach an odd
  // pattern. The OR also keeps the stride at 1 or more when n exceeds 2^32 and the quotient is 0,
  // which would otherwise loop for ever.
  const uint64_t stride = (uint64_t{1} << 32) / n | 1;
  // The counter has to be 64 bits wide: a 32-bit one would wrap before reaching 2^32 and the loop
  // would not end.
  for (uint64_t x = 0; x < (uint64_t{1} << 32); x += stride) log.check(static_cast<uint32_t>(x), 0);
  EXPECT_EQ(log.count(), 0u);
}

TEST(SoftFloatNeg, FlipsOnlyTheSignBit) {
  // The flip applies to NaNs as well, and a signaling one is not quieted: 0x7F800001 becomes
  // 0xFF800001. Subtracting from zero is no replacement, since +0 - +0 is +0 while negating +0
  // gives -0.
  for (uint32_t a : boundary_patterns()) EXPECT_EQ(hex(soft_neg(a)), hex(a ^ 0x80000000u));
  EXPECT_EQ(soft_neg(0x7FC00000u), 0xFFC00000u);
  EXPECT_EQ(soft_neg(0x80000000u), 0x00000000u);
}

}  // namespace
}  // namespace orva
