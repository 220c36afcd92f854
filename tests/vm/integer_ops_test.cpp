// Integer arithmetic and logic: register and immediate forms at 8, 16 and 32
// bits, one-register operations, bit counting, the lowest set bit,
// read-modify-write memory and the 64-bit group.
#include <cstdint>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

constexpr uint32_t RD = 0x40;
constexpr uint32_t RS = 0x50;
constexpr uint32_t FILL = 0xA5A5A5A5;  // bytes around a narrow operand that must survive

unsigned width_of(uint8_t opcode, uint8_t first) { return 1u << ((opcode - first) % 3); }

struct IntCase {
  uint8_t opcode;
  bool sm;
  uint32_t dst, src, expected;
  Cw cw;
};

uint32_t merge(uint32_t fill, uint32_t value, unsigned width) {
  if (width == 4) return value;
  const uint32_t mask = (1u << (8 * width)) - 1;
  return (fill & ~mask) | (value & mask);
}

class IntegerOpsTest : public VmFixture, public ::testing::WithParamInterface<IntCase> {};

// ---- register form ----
class RegisterFormTest : public IntegerOpsTest {};

TEST_P(RegisterFormTest, StoresResultAndSetsConditionWord) {
  const IntCase& t = GetParam();
  const unsigned width = width_of(t.opcode, 3);
  m.regs.set_d(RD, merge(FILL, t.dst, width));
  m.regs.set_d(RS, merge(FILL, t.src, width));
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  op(t.opcode, RD).w(RS);
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.d(RD), merge(FILL, t.expected, width));
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegisterFormTest,
    ::testing::Values(
        // shifts and rotates: masked counts, signed_mode picks arithmetic shifts
        IntCase{3, false, 0x41, 9, 0x82, Cw::NEGATIVE}, IntCase{5, false, 0x1234, 32, 0x1234, Cw::POSITIVE},
        IntCase{6, false, 0x80, 1, 0x40, Cw::POSITIVE}, IntCase{6, true, 0x80, 1, 0xC0, Cw::NEGATIVE},
        IntCase{8, true, 0x80000000, 33, 0xC0000000, Cw::NEGATIVE},
        IntCase{7, false, 0x8000, 15, 0x0001, Cw::POSITIVE}, IntCase{9, false, 0x81, 9, 0x03, Cw::POSITIVE},
        IntCase{10, false, 0x8001, 17, 0x0003, Cw::POSITIVE}, IntCase{13, false, 0x1234, 16, 0x1234, Cw::POSITIVE},
        IntCase{14, false, 0x00000001, 1, 0x80000000, Cw::NEGATIVE},
        // add, multiply, or leave CW alone
        IntCase{15, false, 0xFF, 0x01, 0x00, Cw::UNCHANGED}, IntCase{17, false, 0xFFFFFFFF, 2, 1, Cw::UNCHANGED},
        IntCase{22, false, 0xFFFF, 0xFFFF, 0x0001, Cw::UNCHANGED},
        IntCase{23, false, 0x10000, 0x10000, 0, Cw::UNCHANGED}, IntCase{30, false, 0x80, 0x01, 0x81, Cw::UNCHANGED},
        // subtract: exact difference at 8/16 bits by signed_mode, wrapped at 32
        IntCase{18, false, 0x80, 0x01, 0x7F, Cw::POSITIVE}, IntCase{18, true, 0x80, 0x01, 0x7F, Cw::NEGATIVE},
        IntCase{19, false, 0x0001, 0xFFFF, 0x0002, Cw::NEGATIVE},
        IntCase{20, false, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, Cw::NEGATIVE},
        // divide and remainder, including zero divisors and MIN / -1
        IntCase{24, true, 0xF9, 0x02, 0xFD, Cw::UNCHANGED}, IntCase{27, true, 0xF9, 0x02, 0xFF, Cw::UNCHANGED},
        IntCase{24, false, 0xF9, 0x02, 0x7C, Cw::UNCHANGED}, IntCase{24, true, 0x80, 0xFF, 0x80, Cw::UNCHANGED},
        IntCase{27, true, 0x80, 0xFF, 0x00, Cw::UNCHANGED}, IntCase{24, false, 0x33, 0x00, 0x00, Cw::UNCHANGED},
        IntCase{27, true, 0x33, 0x00, 0x33, Cw::UNCHANGED}, IntCase{25, true, 0x8000, 0xFFFF, 0x8000, Cw::UNCHANGED},
        IntCase{28, true, 0x8000, 0xFFFF, 0x0000, Cw::UNCHANGED}, IntCase{25, true, 0x1234, 0, 0, Cw::UNCHANGED},
        IntCase{26, true, 0x80000000, 0xFFFFFFFF, 0x80000000, Cw::UNCHANGED},
        IntCase{29, true, 0x80000000, 0xFFFFFFFF, 0, Cw::UNCHANGED},
        IntCase{26, false, 0xFFFFFFFF, 2, 0x7FFFFFFF, Cw::UNCHANGED}, IntCase{26, true, 7, 0, 0, Cw::UNCHANGED},
        IntCase{29, false, 7, 0, 7, Cw::UNCHANGED},
        // and / xor set CW from the result
        IntCase{34, false, 0xFF00, 0x8F00, 0x8F00, Cw::NEGATIVE}, IntCase{38, false, 0x1234, 0x1234, 0, Cw::ZERO},
        // compare: 39 signed whatever SM says, 40 by SM, 41 wrapped; nothing stored
        IntCase{39, false, 0xFF, 0x01, 0xFF, Cw::NEGATIVE}, IntCase{40, false, 0xFFFF, 0x0001, 0xFFFF, Cw::POSITIVE},
        IntCase{40, true, 0xFFFF, 0x0001, 0xFFFF, Cw::NEGATIVE},
        IntCase{41, false, 0x7FFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF, Cw::NEGATIVE},
        IntCase{41, false, 5, 5, 5, Cw::ZERO},
        // test
        IntCase{42, false, 0x80, 0xFF, 0x80, Cw::NEGATIVE}, IntCase{43, false, 0x0080, 0xFFFF, 0x0080, Cw::POSITIVE},
        IntCase{44, false, 0xF0, 0x0F, 0xF0, Cw::ZERO}));

// ---- immediate forms ----
class ImmediateFormTest : public IntegerOpsTest {};

TEST_P(ImmediateFormTest, StoresResultAndSetsConditionWord) {
  const IntCase& t = GetParam();
  const bool count_form = t.opcode <= 200;
  const unsigned width = width_of(t.opcode, 189);
  m.regs.set_d(RD, merge(FILL, t.dst, width));
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  op(t.opcode, RD);
  if (width == 4 && !count_form) d32(t.src);
  else w(static_cast<uint16_t>(t.src | (width == 1 || count_form ? 0xEE00 : 0)));  // high byte of an I8 is ignored
  EXPECT_EQ(step(), CODE + (width == 4 && !count_form ? 6 : 4));
  EXPECT_EQ(m.regs.d(RD), merge(FILL, t.expected, width));
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImmediateFormTest,
    ::testing::Values(IntCase{189, false, 0x41, 9, 0x82, Cw::NEGATIVE},
                      IntCase{191, false, 0x1, 31, 0x80000000, Cw::NEGATIVE},
                      IntCase{194, true, 0x80000000, 4, 0xF8000000, Cw::NEGATIVE},
                      IntCase{196, false, 0x8001, 17, 0x0003, Cw::POSITIVE},
                      IntCase{201, false, 0xFF, 0x02, 0x01, Cw::UNCHANGED},
                      IntCase{203, false, 0xFFFFFFFF, 0x10, 0x0F, Cw::UNCHANGED},
                      IntCase{204, true, 0x80, 0x01, 0x7F, Cw::NEGATIVE},
                      IntCase{212, true, 0x80000000, 0xFFFFFFFF, 0x80000000, Cw::UNCHANGED},
                      IntCase{212, false, 9, 0, 0, Cw::UNCHANGED}, IntCase{215, false, 9, 0, 9, Cw::UNCHANGED},
                      IntCase{221, false, 0x0F, 0xF0, 0, Cw::ZERO},
                      IntCase{225, false, 0xFF, 0x01, 0xFF, Cw::POSITIVE},
                      IntCase{225, true, 0xFF, 0x01, 0xFF, Cw::NEGATIVE},
                      IntCase{227, false, 0x7FFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF, Cw::NEGATIVE},
                      IntCase{229, false, 0x8000, 0x8000, 0x8000, Cw::NEGATIVE}));

// ---- one-register operations and extensions (2 bytes) ----
class OneRegisterTest : public IntegerOpsTest {};

TEST_P(OneRegisterTest, OperatesInPlace) {
  const IntCase& t = GetParam();
  m.regs.set_d(RD, t.dst);
  m.cw = CW_SENTINEL;
  op(t.opcode, RD);
  EXPECT_EQ(step(), CODE + 2);
  EXPECT_EQ(m.regs.d(RD), t.expected);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

INSTANTIATE_TEST_SUITE_P(Table, OneRegisterTest,
                         ::testing::Values(IntCase{133, false, 0x123400FF, 0, 0x12340000, Cw::ZERO},
                                           IntCase{137, false, 0x12340000, 0, 0x1234FFFF, Cw::NEGATIVE},
                                           IntCase{141, false, 0, 0, 0xFFFFFFFF, Cw::NEGATIVE},
                                           IntCase{142, false, 0x80, 0, 0x80, Cw::NEGATIVE},
                                           IntCase{144, false, 1, 0, 0xFFFFFFFF, Cw::NEGATIVE},
                                           IntCase{135, false, 0x7FFFFFFF, 0, 0x80000000, Cw::NEGATIVE},
                                           IntCase{151, false, 0x11110080, 0, 0x1111FF80, Cw::UNCHANGED},
                                           IntCase{184, false, 0x11111180, 0, 0xFFFFFF80, Cw::UNCHANGED},
                                           IntCase{185, false, 0x11118000, 0, 0xFFFF8000, Cw::UNCHANGED}));

// ---- bit operations ----
TEST_F(VmFixture, BitCountersIncrementOneByteCounterPerSetBit) {
  m.regs.set_b(0x30, 0x05);
  m.regs.set_b(0xE2, 0xFF);  // wraps to 0
  op(55, 0x30).w(0xE0);
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.b(0xE0), 1);
  EXPECT_EQ(m.regs.b(0xE1), 0);
  EXPECT_EQ(m.regs.b(0xE2), 0);

  m.regs.set_w(0x80, 0x8001);
  here = CODE;
  op(54, 0x80).w(0xC0);
  step();
  EXPECT_EQ(m.regs.b(0xC0), 1);
  EXPECT_EQ(m.regs.b(0xCF), 1);
  EXPECT_EQ(m.regs.b(0xC7), 0);
}

TEST_F(VmFixture, SixteenBitCounterAboveF0ChangesNothing) {
  m.regs.set_w(0xF1, 0xFFFF);
  RegisterFile before = m.regs;
  op(54, 0xF1).w(0x10);
  EXPECT_EQ(step(), CODE + 4);
  before.set_d(reg::PC, CODE + 4);  // the PC is the only register that changes
  EXPECT_EQ(std::memcmp(before.data(), m.regs.data(), 0x110), 0);
}

struct LowBitCase {
  uint32_t rd, rs, source, expected;
  Cw cw;
};
class LowestSetBitTest : public VmFixture, public ::testing::WithParamInterface<LowBitCase> {};

TEST_P(LowestSetBitTest, WidthsFollowTheRegisterAreas) {
  const LowBitCase& t = GetParam();
  m.regs.set_d(t.rs, t.source);
  m.regs.set_d(t.rd, 0x5A5A5A5A);
  op(119, static_cast<uint8_t>(t.rd)).w(static_cast<uint16_t>(t.rs));
  step();
  EXPECT_EQ(m.regs.d(t.rd), t.expected);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

INSTANTIATE_TEST_SUITE_P(Table, LowestSetBitTest,
                         ::testing::Values(LowBitCase{0x44, 0x40, 0, 0xFFFFFFFF, Cw::NEGATIVE},
                                           LowBitCase{0x44, 0x40, 8, 3, Cw::POSITIVE},
                                           LowBitCase{0x44, 0x40, 1, 0, Cw::ZERO},
                                           LowBitCase{0x44, 0x40, 0x80000000, 31, Cw::POSITIVE},
                                           LowBitCase{0xA0, 0x90, 0x10000, 0x5A5AFFFF, Cw::NEGATIVE},
                                           LowBitCase{0xA0, 0x80, 0x8000, 0x5A5A000F, Cw::POSITIVE},
                                           LowBitCase{0xF0, 0xE0, 0x100, 0x5A5A5AFF, Cw::NEGATIVE}));

// ---- read-modify-write memory in the five address forms ----
TEST_F(VmFixture, MemoryReadModifyWriteUsesEveryAddressForm) {
  constexpr uint32_t A = 0x8000;
  m.regs.set_d(0x40, A - 0x10);
  m.regs.set_d(0x44, 0x10);
  m.memory.store<uint32_t>(A, 0xFFFFFFFF);
  m.regs.set_d(0x48, A);
  op(254, 77).w(0x48);                   // A0: [D[48]]       M32 + 1 -> 0
  op(254, 78).w(0x40).d32(0x10);         // A1: [D[40] + 16]  M32 + 1 -> 1
  op(254, 79).d32(A);                    // A2: [A]           M32 + 1 -> 2
  op(254, 198).w(0x40).d32(8).d32(8);    // A3: [8 + D[40] + 8]  NOT -> 0xFFFFFFFD
  op(254, 184).lohi(0x40, 0x44);         // A4: [D[40] + D[44]]  NEG -> 3
  m.cw = CW_SENTINEL;
  run_to_halt();
  EXPECT_EQ(m32(A), 3u);
  EXPECT_TRUE(cw_is(m.cw, Cw::UNCHANGED));

  here = CODE;
  m.memory.store<uint16_t>(A, 0x8000);
  op(254, 207).d32(A);  // test M16 at A2
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, Cw::NEGATIVE));
  here = CODE;
  m.memory.store<uint64_t>(A, uint64_t{1} << 63);
  op(255, 114).d32(A);  // test M64: CW64 never negative
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, Cw::POSITIVE));
}

// ---- the 64-bit group ----
struct Case64 {
  uint8_t sub;
  bool sm;
  uint64_t dst, src, expected;
  Cw cw;
};
class Int64RegisterTest : public VmFixture, public ::testing::WithParamInterface<Case64> {};

TEST_P(Int64RegisterTest, RegisterForm) {
  const Case64& t = GetParam();
  m.regs.set_q(0x40, t.dst);
  m.regs.set_q(0x50, t.src);
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  op(255, t.sub).lohi(0x50, 0x40);  // destination Q[hi], source Q[lo]
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.q(0x40), t.expected);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

constexpr uint64_t MIN64 = uint64_t{1} << 63;
INSTANTIATE_TEST_SUITE_P(
    Table, Int64RegisterTest,
    ::testing::Values(Case64{0, false, 1, 65, 2, Cw::POSITIVE}, Case64{1, true, MIN64, 4, 0xF800000000000000, Cw::POSITIVE},
                      Case64{1, false, MIN64, 63, 1, Cw::POSITIVE}, Case64{3, false, 1, 1, MIN64, Cw::POSITIVE},
                      Case64{4, false, ~uint64_t{0}, 1, 0, Cw::UNCHANGED}, Case64{5, false, 3, 3, 0, Cw::ZERO},
                      Case64{6, false, 1ull << 32, 1ull << 32, 0, Cw::UNCHANGED},
                      Case64{7, true, MIN64, ~uint64_t{0}, MIN64, Cw::UNCHANGED}, Case64{7, true, 5, 0, 0, Cw::UNCHANGED},
                      Case64{8, true, MIN64, ~uint64_t{0}, 0, Cw::UNCHANGED}, Case64{8, false, 5, 0, 5, Cw::UNCHANGED},
                      Case64{7, true, static_cast<uint64_t>(-7), 2, static_cast<uint64_t>(-3), Cw::UNCHANGED},
                      Case64{10, false, 0xF0, 0x0F, 0, Cw::UNCHANGED},
                      Case64{12, false, static_cast<uint64_t>(-5), 3, static_cast<uint64_t>(-5), Cw::POSITIVE},
                      Case64{12, false, 7, 7, 7, Cw::ZERO}, Case64{13, false, MIN64, MIN64, MIN64, Cw::POSITIVE},
                      Case64{15, false, 1, 0x1122334455667788, 0x1122334455667788, Cw::UNCHANGED},
                      Case64{16, false, ~uint64_t{0}, 0x1122334455667788, 0x88, Cw::UNCHANGED},
                      Case64{18, false, ~uint64_t{0}, 0x1122334455667788, 0x55667788, Cw::UNCHANGED}));

TEST_F(VmFixture, Int64ImmediateFormsAndLengths) {
  op(255, 60).w(0x40).q64(0x8000000000000001);  // li.q, 12 bytes
  op(255, 61).w(0x40).w(65);                     // shl by 65 AND 63 = 1, 6 bytes
  const uint32_t after_shift = here;
  m.cw = CW_SENTINEL;
  EXPECT_EQ(run(CODE, 1).status, ExecStatus::BudgetExhausted);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 12);
  run(CODE + 12, 1);
  EXPECT_EQ(m.regs.d(reg::PC), after_shift);
  EXPECT_EQ(m.regs.q(0x40), 2u);
  EXPECT_TRUE(cw_is(m.cw, Cw::POSITIVE));

  here = CODE;
  m.regs.set_q(0x40, 6);
  op(255, 68).w(0x40).q64(7);  // divide: CW64 of the quotient (0)
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0u);
  EXPECT_TRUE(cw_is(m.cw, Cw::ZERO));
}

TEST_F(VmFixture, Int64ExtensionsAndUnaryOperations) {
  m.regs.set_q(0x40, 0xFFFFFFFF00000080);
  op(255, 57).w(0x40);  // sign-extend B
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0xFFFFFFFFFFFFFF80);
  here = CODE;
  m.regs.set_q(0x40, 0xFFFFFFFF80000000);
  op(255, 59).w(0x40);  // zero-extend D
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0x80000000u);
  here = CODE;
  m.regs.set_q(0x40, 1);
  op(255, 44).w(0x40);  // negate: -1, and CW64 is positive and odd
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), ~uint64_t{0});
  EXPECT_GT(m.cw, 0);
  EXPECT_EQ(m.cw & 1, 1);
}

}  // namespace
}  // namespace orva::test
