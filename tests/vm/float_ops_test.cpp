// Floating point: register arithmetic, the FloatStack and DoubleStack push,
// pop and replace rules, conversions to integers, compares on the
// ConditionWord, precision conversions and the soft-float routines.
// Immediate pushes take the bits of the value (1.0f is 0x3F800000).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

// Checks floating-point instructions by their results in registers, CW and the two stacks, which
// lie in ordinary memory with eight slots each. Slot 7 is the top: a push moves the values down
// one slot and a pop moves them up. Programs either push their operands or start from a stack
// preset, and slot and dslot read the outcome from memory. Where NaNs or signed zeros matter,
// values are compared as bit patterns, which is what the two conversions here are for. The last
// part runs the same programs stepwise and unbounded and compares the complete machine state.
constexpr uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
constexpr uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

// The FloatStack preset s0..s7 = 0..7.
constexpr const char* STACK_OF_0_TO_7 = "\n.float_stack 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0\n";

// The helpers count slots from the bottom: index 0 is the oldest value and index 7 the top.
class FloatOpsTest : public VmFixture {
 protected:
  // Float slots are 4 bytes apart, so the top is at base + 28.
  float slot(int i) { return std::bit_cast<float>(m32(FLOAT_STACK_BASE + 4 * i)); }
  // Double slots are 8 bytes apart, so the top is at base + 56.
  double dslot(int i) { return std::bit_cast<double>(m.memory.load<uint64_t>(DOUBLE_STACK_BASE + 8 * i)); }
};

// The stack has no depth counter, so neither overflow nor underflow is reported. The ninth push
// shifts 1.0 out at the bottom, leaving 2.0 to 9.0. A pop copies values upward but leaves slot 0
// as it was, so 2.0 spreads up from below and the ninth pop reads it again.
TEST_F(FloatOpsTest, NinePushesLoseTheFirstAndNinePopsRepeatTheBottom) {
  load(R"(
        fpush 0x3F800000        ; 1.0
        fpush 0x40000000        ; 2.0
        fpush 0x40400000        ; 3.0
        fpush 0x40800000        ; 4.0
        fpush 0x40A00000        ; 5.0
        fpush 0x40C00000        ; 6.0
        fpush 0x40E00000        ; 7.0
        fpush 0x41000000        ; 8.0
        fpush 0x41100000        ; 9.0
        halt
pops:   fpop r40
        fpop r44
        fpop r48
        fpop r4c
        fpop r50
        fpop r54
        fpop r58
        fpop r5c
        fpop r60
        halt
)");
  run_to_halt();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(i), static_cast<float>(i + 2));

  // Starts at the second program part without a new load, so the stack keeps what the pushes left.
  EXPECT_EQ(run(at("pops")).status, ExecStatus::Halted);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.regs.f(0x40 + 4 * i), static_cast<float>(9 - i));
  EXPECT_EQ(m.regs.f(0x40 + 4 * 8), 2.0f);  // the bottom slot twice
}

// A two-operand operation consumes two values and puts back one, so the rest move up one slot; a
// compare puts back nothing, so they move up two. The slots freed at the bottom keep their old
// contents.
TEST_F(FloatOpsTest, ReplaceAndCompareMoveTheStackAsDocumented) {
  load(std::string("fsub  ; s6 - s7 = -1 on top\nhalt") + STACK_OF_0_TO_7);
  run_to_halt();
  EXPECT_EQ(slot(7), -1.0f);
  EXPECT_EQ(slot(6), 5.0f);
  // Old s0 was copied into slot 1 and also stayed in slot 0, so 0.0 appears twice.
  EXPECT_EQ(slot(1), 0.0f);
  EXPECT_EQ(slot(0), 0.0f);

  load(std::string("fcmp  ; s6 (6) - s7 (7): negative; both go\nhalt") + STACK_OF_0_TO_7);
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, Cw::NEGATIVE));
  // Old s0 to s5 now fill slots 2 to 7; slots 0 and 1 still hold their former 0.0 and 1.0.
  for (int i = 2; i < 8; ++i) EXPECT_EQ(slot(i), static_cast<float>(i - 2));
  EXPECT_EQ(slot(1), 1.0f);
  EXPECT_EQ(slot(0), 0.0f);
}

// Each pair is compared on the stack and again in registers, and both ways must agree. Infinity
// against itself gives POSITIVE rather than ZERO, in line with a compare by difference, where
// infinity minus infinity is a NaN.
TEST_F(FloatOpsTest, CompareTreatsNanAsPositive) {
  constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
  constexpr float INF_F = std::numeric_limits<float>::infinity();
  const struct {
    const char* pushes;  // a, then b
    float a, b;
    Cw cw;
  } cases[] = {{"fpush 0x3F800000\nfpush 0x40000000", 1.0f, 2.0f, Cw::NEGATIVE},
               {"fpush 0x40000000\nfpush 0x40000000", 2.0f, 2.0f, Cw::ZERO},
               {"fpush 0x40400000\nfpush 0x40000000", 3.0f, 2.0f, Cw::POSITIVE},
               {"fpush 0x7FC00000\nfpush 0x3F800000", NAN_F, 1.0f, Cw::POSITIVE},
               {"fpush 0x7F800000\nfpush 0x7F800000", INF_F, INF_F, Cw::POSITIVE}};
  for (const auto& t : cases) {
    load(std::string(t.pushes) + "\nfcmp\nhalt");  // stack compare
    run_to_halt();
    EXPECT_TRUE(cw_is(m.cw, t.cw)) << t.a << " " << t.b;
    load("cmp.f r40, r44\nhalt");  // register compare
    m.regs.set_f(0x40, t.a);
    m.regs.set_f(0x44, t.b);
    // Replaces the CW left by the stack compare, which would otherwise satisfy the check even if
    // the register compare wrote nothing.
    m.cw = CW_SENTINEL;
    run_to_halt();
    EXPECT_TRUE(cw_is(m.cw, t.cw)) << t.a << " " << t.b;
  }
}

// Rounding is toward zero: -2.9 gives -2, or 0xFFFFFFFE. -2147483648.0 is in range and has the
// same bits as the out-of-range result, while 2147483520 is the largest float below 2^31 and must
// convert exactly.
TEST_F(FloatOpsTest, ConversionsTruncateAndGiveTheMostNegativeIntegerOutOfRange) {
  struct {
    float in;
    uint32_t out;
  } cases[] = {{2.9f, 2},
               {-2.9f, 0xFFFFFFFE},
               {3.0e9f, 0x80000000},
               {-3.0e9f, 0x80000000},
               {std::numeric_limits<float>::quiet_NaN(), 0x80000000},
               {-2147483648.0f, 0x80000000},
               {2147483520.0f, 2147483520u},
               {-0.5f, 0}};
  for (const auto& t : cases) {
    load(R"(
        cvt.fd r40
        fpopint r44             ; the top of the FloatStack to D[44]
        halt
)");
    m.regs.set_f(0x40, t.in);
    // Written straight into the top slot (7 * 4 = 28), so one run covers both the register and the
    // stack conversion.
    m.memory.store<float>(FLOAT_STACK_BASE + 28, t.in);
    run_to_halt();
    EXPECT_EQ(m.regs.d(0x40), t.out) << t.in;
    EXPECT_EQ(m.regs.d(0x44), t.out) << t.in;
  }
  // 1e19 is above the 64-bit limit of about 9.22e18. 9.0e15 is below 2^53, so the double holds it
  // exactly and the integer must match to the last digit.
  struct {
    double in;
    uint64_t out;
  } dcases[] = {{-2.9, static_cast<uint64_t>(-2)},
                {1e19, uint64_t{1} << 63},
                {std::numeric_limits<double>::quiet_NaN(), uint64_t{1} << 63},
                {9.0e15, 9000000000000000}};
  for (const auto& t : dcases) {
    load("gpopint r40\nhalt");
    m.memory.store<double>(DOUBLE_STACK_BASE + 56, t.in);
    run_to_halt();
    EXPECT_EQ(m.regs.q(0x40), t.out) << t.in;
  }
}

// The operands and results are exact in binary, so plain equality holds. The integer conversion
// works in place: D[48] is read as signed -7 and overwritten with the float.
TEST_F(FloatOpsTest, RegisterArithmeticAndIntegerConversion) {
  load(R"(
        add.f r40, r44          ; 1.75
        mul.f r40, r44          ; 0.4375
        neg.f r40               ; -0.4375
        cvt.df r48              ; -7.0f
        halt
)");
  m.regs.set_f(0x40, 1.5f);
  m.regs.set_f(0x44, 0.25f);
  m.regs.set_d(0x48, static_cast<uint32_t>(-7));
  run_to_halt();
  EXPECT_EQ(m.regs.f(0x40), -0.4375f);
  EXPECT_EQ(m.regs.f(0x48), -7.0f);
}

// The opcode word and eight bytes of immediate make up the ten bytes. The integer push must read
// Q[40] as signed, or -2 would become a huge positive value instead of giving 3.25 - 2 = 1.25.
TEST_F(FloatOpsTest, DoubleStackPushOfAnImmediateIsTenBytes) {
  load(R"(
        gpush 0x400A000000000000        ; 3.25
next:   gpushint r40                    ; Q[40] as a double
        gadd                            ; 3.25 + (-2)
        gpop r50
        halt
)");
  m.regs.set_q(0x40, static_cast<uint64_t>(-2));
  EXPECT_EQ(step(), CODE + 10);
  EXPECT_EQ(dslot(7), 3.25);
  run(at("next"));
  EXPECT_EQ(std::bit_cast<double>(m.regs.q(0x50)), 1.25);
}

TEST_F(FloatOpsTest, PushFromMemoryMovesTheStackFirst) {
  // s1 is at 0x18; by the time the push reads it, it holds the old s2.
  load(std::string("fpush [0x18]\nhalt") + STACK_OF_0_TO_7);
  run_to_halt();
  // A read before the move would have pushed the old s1, 1.0, instead.
  EXPECT_EQ(slot(7), 2.0f);
  EXPECT_EQ(slot(0), 1.0f);
}

// The double goes out through a register plus offset, 0x6000 + 8, and comes back through the
// absolute address 0x6008, so both forms must reach the same bytes.
TEST_F(FloatOpsTest, PopsIntoMemoryThroughAddressForms) {
  load(R"(
        fpush 0x3FC00000                ; 1.5
        fpop [r40]
        gpush 0xBFE8000000000000        ; -0.75
        gpop [r40 + 8]
        gpush [0x6008]                  ; and back
        gpop r50
        halt
)");
  m.regs.set_d(0x40, 0x6000);
  run_to_halt();
  EXPECT_EQ(m32(0x6000), bits(1.5f));
  EXPECT_EQ(m.memory.load<uint64_t>(0x6008), bits(-0.75));
  EXPECT_EQ(m.regs.q(0x50), bits(-0.75));
}

TEST_F(FloatOpsTest, PopOntoTheBottomSlotKeepsTheStoredValue) {
  // The pop moves the stack first; the store then replaces d0, and the next
  // pop carries that value up into d1.
  load(R"(
        gpush 0x4024000000000000        ; 10.0
        gpop [0x80]                     ; into d0
        gpop r60
        halt
.double_stack 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5
)");
  // After the push, d0 to d7 are 1.5 to 7.5 and 10.0. The first pop moves them up, leaving 1.5 in
  // d0 and 7.5 on top, then stores 10.0 into d0. The second pop takes 7.5 and copies d0 into d1.
  // Storing before the move would lose the 10.0 from d0's place in that order.
  run_to_halt();
  EXPECT_EQ(dslot(0), 10.0);
  EXPECT_EQ(dslot(1), 10.0);
  EXPECT_EQ(dslot(7), 6.5);
  EXPECT_EQ(m.regs.q(0x60), bits(7.5));
}

TEST_F(FloatOpsTest, StackMovesKeepEveryBitPattern) {
  // Signalling NaNs with payloads and a subnormal, moved through pushes,
  // pops, drops and memory, arrive with the bits they left with.
  load(R"(
        fpush 0x7FA00001                ; signalling NaN
        fpush r40
        fpush [r44]
        fdrop
        fpop r50
        fpop [0x6000]
        gpush 0x7FF4000000000001        ; signalling NaN
        gpush r48
        gpush0
        gdrop
        gpop r58
        gpop [0x6008]
        halt
)");
  m.regs.set_d(0x40, 0xFFC00123);
  m.regs.set_d(0x44, 0x6100);
  m.memory.store<uint32_t>(0x6100, 0x00000001);  // the smallest subnormal
  m.regs.set_q(0x48, 0x8000000000000001u);
  // Both parts drop their third value, so the pops return the second value and then the first. The
  // results are compared as integers because a NaN is not equal even to itself.
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0xFFC00123u);
  EXPECT_EQ(m32(0x6000), 0x7FA00001u);
  EXPECT_EQ(m.regs.q(0x58), 0x8000000000000001u);
  EXPECT_EQ(m.memory.load<uint64_t>(0x6008), 0x7FF4000000000001u);
  load(std::string("fpush [0x18]\nfpop r50\nhalt") + STACK_OF_0_TO_7);  // through an unbounded run too
  // This is s2. The push moves the stack first, so these bits are at 0x18, the slot of s1, by the
  // time the push reads that address.
  m.memory.store<uint32_t>(FLOAT_STACK_BASE + 8, 0x7F800001);
  m.regs.set_d(reg::PC, CODE);
  vm_execute(m);
  EXPECT_EQ(m.regs.d(0x50), 0x7F800001u);
}

// The sign bit must flip for NaNs, zero and infinity alike. Subtracting from zero would not do: 0
// - 0 is +0, whereas the expected result is 0x80000000, negative zero.
TEST_F(FloatOpsTest, NegationFlipsOnlyTheSignBit) {
  load("softneg\nhalt");
  m.regs.set_d(reg::P1, 0x7FC00001);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0xFFC00001u);
  load(R"(
        softneg
        fneg                    ; also on the stack top
        halt
.float_stack 0, 0, 0, 0, 0, 0, 0, 0x7F800000
)");
  m.regs.set_d(reg::P1, 0);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x80000000u);
  EXPECT_EQ(m32(FLOAT_STACK_BASE + 28), 0xFF800000u);
}

// The operands are float bit patterns in integer registers. The expected words are 1/3 and the
// square root of 2 rounded to the nearest float; the square root takes P1 alone.
TEST_F(FloatOpsTest, SoftFloatRoutinesUseP1AndP2) {
  load("softdiv\nhalt");
  m.regs.set_d(reg::P1, bits(1.0f));
  m.regs.set_d(reg::P2, bits(3.0f));
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x3EAAAAABu);
  load("softsqrt\nhalt");
  m.regs.set_d(reg::P1, bits(2.0f));
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x3FB504F3u);
}

// Both conversions work in place. Narrowing writes four bytes, so D[44] keeps the upper half of
// the old double. Widening fills all eight and cannot restore lost digits, so the result equals
// 0.1f widened, not 0.1.
TEST_F(FloatOpsTest, PrecisionConversions) {
  load("cvt.gf r40\nhalt");
  m.regs.set_g(0x40, 0.1);
  run_to_halt();
  EXPECT_EQ(m.regs.f(0x40), 0.1f);
  EXPECT_EQ(m.regs.d(0x44), static_cast<uint32_t>(bits(0.1) >> 32));  // next four bytes unchanged
  load("cvt.fg r50\nhalt");
  m.regs.set_f(0x50, 0.1f);
  run_to_halt();
  EXPECT_EQ(m.regs.g(0x50), static_cast<double>(0.1f));
}

// Unbounded runs execute consecutive stack instructions together; a bounded
// run executes them one at a time. Both must leave the same registers, CW,
// stacks and memory, including when an instruction reads or writes the
// slots through memory or rewrites the instruction after it.
struct StackRunCase {
  const char* source;
  friend void PrintTo(const StackRunCase& c, std::ostream* os) { print_source_case(c, os); }
};

class StackRunTest : public VmFixture, public ::testing::WithParamInterface<StackRunCase> {
 protected:
  // The stacks lie inside the copied memory, so they are compared without fields of their own.
  // Comparing bytes also keeps NaNs from making equal states look different.
  struct State {
    std::vector<uint8_t> regs, memory;
    int32_t cw;
    bool operator==(const State&) const = default;
  };
  State state() {
    return {std::vector<uint8_t>(m.regs.data(), m.regs.data() + 256), std::vector<uint8_t>(vm(0), vm(0) + IMAGE_END),
            m.cw};
  }
};

// Runs the program stepwise, keeps the final state, puts the starting state back and runs it again
// through vm_execute.
TEST_P(StackRunTest, AgreesWithSingleSteps) {
  load(std::string(GetParam().source) +
       "\n        halt\n.float_stack 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0\n"
       ".double_stack 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5\n");
  m.regs.set_d(0x40, 0x6000);
  // 0x80 is the address of d0, so operands based on r44 reach the double stack itself: [r44 + 8]
  // is d1 and [r44 + 0x38] is d7.
  m.regs.set_d(0x44, 0x80);
  m.regs.set_q(0x50, static_cast<uint64_t>(-7));
  m.cw = CW_SENTINEL;
  const State start = state();
  run_to_halt();
  const State stepped = state();

  // Restores the program text as well as the data, which matters for the case that overwrites its
  // own instructions.
  std::memcpy(vm(0), start.memory.data(), start.memory.size());
  std::memcpy(m.regs.data(), start.regs.data(), start.regs.size());
  m.cw = start.cw;
  m.regs.set_d(reg::PC, CODE);
  vm_execute(m);
  EXPECT_TRUE(state() == stepped);
  // Guards against a program that changes no memory, for which the comparison would prove little.
  EXPECT_NE(stepped.memory, start.memory);
}

// The memory cases aim at live slots: 0x18 is s1, 0x30 is s7, 0xB0 is d6, and an eight-byte pop to
// 0x14 covers s0 and s1 together. In the patch case the popped value has 0xFE03, a halt, as its
// lowest word, which lands on the first gneg; decoding the following instructions ahead of the
// store would run the old gneg instead. The loop case makes three passes with D[4C] counting down
// from 3.
INSTANTIATE_TEST_SUITE_P(
    Stacks, StackRunTest,
    ::testing::Values(
        StackRunCase{"gpush r50\n gpushint r50\n gpush0\n gadd\n gsub\n gmul\n gdiv\n gneg\n gpush 0x4000000000000000\n"
                     " gcmp\n gdrop\n gdrop2\n gpopint r58\n gpop r60 ; every double stack operation"},
        StackRunCase{"fpush r40\n fpushint r40\n fpush0\n fadd\n fsub\n fmul\n fdiv\n fneg\n fpush 0x40000000\n"
                     " fcmp\n fdrop\n fdrop2\n fpopint r58\n fpop r60 ; every float stack operation"},
        StackRunCase{"gpush [0xB0]\n gpush [r44 + 8]\n gpush [r40 + r44]\n gpop [0x80]\n gpop [r44 + 0x38]\n"
                     " gadd\n gpop [r40 + 0x10]\n gpop r60 ; slots read and written through memory"},
        StackRunCase{"fpush [0x18]\n fpop [0x30]\n fpop [r40]\n fpush [r40]\n fadd ; float slots through memory"},
        StackRunCase{"fpush 0x3FC00000\n gpush0\n fpop [0x80]\n gadd\n gpop [0x14]\n fneg ; the two stacks in turn"},
        StackRunCase{
            "gpush 0x000000000000FE03\n gpop [patch]\npatch: gneg\n gneg\n gneg\n gneg ; a pop that writes a halt "
            "over the next instruction"},
        StackRunCase{
            "li.d r4c, 3\nloop: gpush r50\n gpushint r50\n gadd\n gpop r50\n dec.d r4c\n bnz loop\n gpop [r40] "
            "; a counted loop inside one run"},
        StackRunCase{
            "fpush r40\n inc.w r4c\n bz skip\n fneg\nskip: dec.b r4c\n fcmp\n bneg done\n fpush0\ndone: fpop r60 "
            "; forward branches and narrow counters in a run"}),
    SourceName{});

}  // namespace
}  // namespace orva::test
