// Floating point: register arithmetic, the FloatStack and DoubleStack push,
// pop and replace rules, conversions to integers, compares on the
// ConditionWord, precision conversions and the soft-float routines.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

constexpr uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
constexpr uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

class FloatOpsTest : public VmFixture {
 protected:
  float slot(int i) { return std::bit_cast<float>(m32(FLOAT_STACK_BASE + 4 * i)); }
  double dslot(int i) { return std::bit_cast<double>(m.memory.load<uint64_t>(DOUBLE_STACK_BASE + 8 * i)); }
  void fill_float_stack() {
    for (int i = 0; i < 8; ++i) m.memory.store<float>(FLOAT_STACK_BASE + 4 * i, static_cast<float>(i));
  }
};

TEST_F(FloatOpsTest, NinePushesLoseTheFirstAndNinePopsRepeatTheBottom) {
  for (int i = 1; i <= 9; ++i) op(254, 126).d32(bits(static_cast<float>(i)));
  run_to_halt();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(i), static_cast<float>(i + 2));

  here = CODE;
  for (int i = 0; i < 9; ++i) op(254, 133).w(static_cast<uint16_t>(0x40 + 4 * i));
  run_to_halt();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.regs.f(0x40 + 4 * i), static_cast<float>(9 - i));
  EXPECT_EQ(m.regs.f(0x40 + 4 * 8), 2.0f);  // the bottom slot twice
}

TEST_F(FloatOpsTest, ReplaceAndCompareMoveTheStackAsDocumented) {
  fill_float_stack();  // s0..s7 = 0..7
  op(254, 137);        // s6 - s7 = -1 on top
  run_to_halt();
  EXPECT_EQ(slot(7), -1.0f);
  EXPECT_EQ(slot(6), 5.0f);
  EXPECT_EQ(slot(1), 0.0f);
  EXPECT_EQ(slot(0), 0.0f);

  fill_float_stack();
  here = CODE;
  op(254, 140);  // compare s6 (6) - s7 (7): negative; both go
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, Cw::NEGATIVE));
  for (int i = 2; i < 8; ++i) EXPECT_EQ(slot(i), static_cast<float>(i - 2));
  EXPECT_EQ(slot(1), 1.0f);
  EXPECT_EQ(slot(0), 0.0f);
}

TEST_F(FloatOpsTest, CompareTreatsNanAsPositive) {
  struct {
    float a, b;
    Cw cw;
  } cases[] = {{1.0f, 2.0f, Cw::NEGATIVE}, {2.0f, 2.0f, Cw::ZERO}, {3.0f, 2.0f, Cw::POSITIVE},
               {std::numeric_limits<float>::quiet_NaN(), 1.0f, Cw::POSITIVE},
               {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), Cw::POSITIVE}};
  for (const auto& t : cases) {
    here = CODE;
    op(254, 126).d32(bits(t.a)).op(254, 126).d32(bits(t.b)).op(254, 140);  // stack compare
    m.regs.set_f(0x40, t.a);
    m.regs.set_f(0x44, t.b);
    run_to_halt();
    EXPECT_TRUE(cw_is(m.cw, t.cw)) << t.a << " " << t.b;
    here = CODE;
    m.cw = CW_SENTINEL;
    op(254, 119).lohi(0x40, 0x44);  // register compare
    run_to_halt();
    EXPECT_TRUE(cw_is(m.cw, t.cw)) << t.a << " " << t.b;
  }
}

TEST_F(FloatOpsTest, ConversionsTruncateAndGiveTheMostNegativeIntegerOutOfRange) {
  struct {
    float in;
    uint32_t out;
  } cases[] = {{2.9f, 2}, {-2.9f, 0xFFFFFFFE}, {3.0e9f, 0x80000000}, {-3.0e9f, 0x80000000},
               {std::numeric_limits<float>::quiet_NaN(), 0x80000000}, {-2147483648.0f, 0x80000000},
               {2147483520.0f, 2147483520u}, {-0.5f, 0}};
  for (const auto& t : cases) {
    here = CODE;
    m.regs.set_f(0x40, t.in);
    op(254, 117).w(0x40);
    m.memory.store<float>(FLOAT_STACK_BASE + 28, t.in);
    op(254, 143).w(0x44);  // top of the FloatStack to D[44]
    run_to_halt();
    EXPECT_EQ(m.regs.d(0x40), t.out) << t.in;
    EXPECT_EQ(m.regs.d(0x44), t.out) << t.in;
  }
  struct {
    double in;
    uint64_t out;
  } dcases[] = {{-2.9, static_cast<uint64_t>(-2)}, {1e19, uint64_t{1} << 63},
                {std::numeric_limits<double>::quiet_NaN(), uint64_t{1} << 63}, {9.0e15, 9000000000000000}};
  for (const auto& t : dcases) {
    here = CODE;
    m.memory.store<double>(DOUBLE_STACK_BASE + 56, t.in);
    op(254, 239).w(0x40);
    run_to_halt();
    EXPECT_EQ(m.regs.q(0x40), t.out) << t.in;
  }
}

TEST_F(FloatOpsTest, RegisterArithmeticAndIntegerConversion) {
  m.regs.set_f(0x40, 1.5f);
  m.regs.set_f(0x44, 0.25f);
  m.regs.set_d(0x48, static_cast<uint32_t>(-7));
  op(254, 113).lohi(0x40, 0x44);  // 1.75
  op(254, 115).lohi(0x40, 0x44);  // 0.4375
  op(254, 112).w(0x40);           // -0.4375
  op(254, 118).w(0x48);           // -7.0f
  run_to_halt();
  EXPECT_EQ(m.regs.f(0x40), -0.4375f);
  EXPECT_EQ(m.regs.f(0x48), -7.0f);
}

TEST_F(FloatOpsTest, DoubleStackPushOfAnImmediateIsTenBytes) {
  op(254, 222).q64(bits(3.25));
  const uint32_t next = here;
  op(254, 238).w(0x40);  // push Q[40] as a double
  op(254, 232);          // 3.25 + (-2)
  op(254, 229).w(0x50);  // pop into Q[50]
  halt();
  m.regs.set_q(0x40, static_cast<uint64_t>(-2));
  EXPECT_EQ(step(), CODE + 10);
  EXPECT_EQ(dslot(7), 3.25);
  run(next);
  EXPECT_EQ(std::bit_cast<double>(m.regs.q(0x50)), 1.25);
}

TEST_F(FloatOpsTest, PushFromMemoryMovesTheStackFirst) {
  fill_float_stack();
  op(254, 122).d32(FLOAT_STACK_BASE + 4);  // A2: push M32[s1]; s1 has become the old s2 by then
  run_to_halt();
  EXPECT_EQ(slot(7), 2.0f);
  EXPECT_EQ(slot(0), 1.0f);
}

TEST_F(FloatOpsTest, PopsIntoMemoryThroughAddressForms) {
  m.regs.set_d(0x40, 0x6000);
  op(254, 126).d32(bits(1.5f));
  op(254, 128).w(0x40);  // A0: pop into M32[D[40]]
  op(254, 222).q64(bits(-0.75));
  op(254, 225).w(0x40).d32(8);  // A1: pop into M64[D[40] + 8]
  op(254, 216 + 2).d32(0x6008);  // A2: push it back
  op(254, 229).w(0x50);
  run_to_halt();
  EXPECT_EQ(m32(0x6000), bits(1.5f));
  EXPECT_EQ(m.memory.load<uint64_t>(0x6008), bits(-0.75));
  EXPECT_EQ(m.regs.q(0x50), bits(-0.75));
}

TEST_F(FloatOpsTest, NegationFlipsOnlyTheSignBit) {
  m.regs.set_d(reg::P1, 0x7FC00001);
  op(254, 148);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0xFFC00001u);
  here = CODE;
  m.regs.set_d(reg::P1, 0);
  op(254, 148);
  op(254, 141);  // also on the stack top
  m.memory.store<uint32_t>(FLOAT_STACK_BASE + 28, 0x7F800000);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x80000000u);
  EXPECT_EQ(m32(FLOAT_STACK_BASE + 28), 0xFF800000u);
}

TEST_F(FloatOpsTest, SoftFloatRoutinesUseP1AndP2) {
  m.regs.set_d(reg::P1, bits(1.0f));
  m.regs.set_d(reg::P2, bits(3.0f));
  op(254, 147);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x3EAAAAABu);
  here = CODE;
  m.regs.set_d(reg::P1, bits(2.0f));
  op(254, 149);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x3FB504F3u);
}

TEST_F(FloatOpsTest, PrecisionConversions) {
  m.regs.set_g(0x40, 0.1);
  op(254, 241).w(0x40);
  run_to_halt();
  EXPECT_EQ(m.regs.f(0x40), 0.1f);
  EXPECT_EQ(m.regs.d(0x44), static_cast<uint32_t>(bits(0.1) >> 32));  // next four bytes unchanged
  here = CODE;
  m.regs.set_f(0x50, 0.1f);
  op(254, 240).w(0x50);
  run_to_halt();
  EXPECT_EQ(m.regs.g(0x50), static_cast<double>(0.1f));
}

}  // namespace
}  // namespace orva::test
