// Integer arithmetic and logic: register and immediate forms at 8, 16 and 32
// bits, one-register operations, bit counting, the lowest set bit,
// read-modify-write memory and the 64-bit group.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

// Byte offsets of the two operands in the register file. The case texts spell them as r40 and r50,
// so constants and texts have to change together. The 16 bytes between them let either one be
// written at full width without touching the other.
constexpr uint32_t RD = 0x40;
constexpr uint32_t RS = 0x50;
constexpr uint32_t FILL = 0xA5A5A5A5;  // bytes around a narrow operand that must survive

// Operand bytes of the instruction a case line names: from the width suffix of
// its mnemonic (".b", ".w", ".d"); a `.word` line is read from its comment.
unsigned width_of(std::string_view source) {
  // The dot of `.word` itself would otherwise be found first and give 2 bytes. With everything up
  // to the semicolon cut away, `.word 0xBD40, 0xEE09  ; shl.b r40, 9` leaves `shl.b`, so the width
  // is 1.
  if (const size_t semicolon = source.find(';'); semicolon != std::string_view::npos)
    source = source.substr(semicolon + 1);
  const size_t dot = source.find('.');
  // A mnemonic without a dot, or with a suffix other than b or w, counts as 4 bytes, so 64-bit
  // cases cannot go through this function.
  const char suffix = dot == std::string_view::npos ? 'd' : source[dot + 1];
  return suffix == 'b' ? 1 : suffix == 'w' ? 2 : 4;
}

// Builds a 32-bit register image whose low `width` bytes come from value and the rest from fill.
// The tests apply it to inputs and expected results alike: merge(FILL, 0x82, 1) has mask 0xFF and
// gives 0xA5A5A582.
uint32_t merge(uint32_t fill, uint32_t value, unsigned width) {
  // Width 4 has to leave early: its mask would need a 32-bit value shifted by 32, which C++ leaves
  // undefined.
  if (width == 4) return value;
  const uint32_t mask = (1u << (8 * width)) - 1;
  return (fill & ~mask) | (value & mask);
}

// ---- register form: rd = r40, rs = r50 ----
struct RegisterCase {
  const char* source;
  bool sm;
  // Written at the width of the mnemonic, without filler; the test adds that. Rows that store
  // nothing, such as cmp and test, repeat dst as expected, so a write to the destination makes
  // them fail.
  uint32_t dst, src, expected;
  Cw cw;
};
void PrintTo(const RegisterCase& c, std::ostream* os) { print_source_case(c, os); }
class RegisterFormTest : public VmFixture, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterFormTest, StoresResultAndSetsConditionWord) {
  const RegisterCase& t = GetParam();
  const unsigned width = width_of(t.source);
  load(t.source);
  m.regs.set_d(RD, merge(FILL, t.dst, width));
  m.regs.set_d(RS, merge(FILL, t.src, width));
  m.signed_mode = t.sm;
  // CW gets a known starting value; without one, an expected UNCHANGED would have nothing to be
  // compared with.
  m.cw = CW_SENTINEL;
  EXPECT_EQ(step(), CODE + 4);
  // The whole 32-bit register is compared. For add.b on 0xFF and 0x01 it must read 0xA5A5A500; a
  // carry into the second byte would give 0xA5A5A600.
  EXPECT_EQ(m.regs.d(RD), merge(FILL, t.expected, width));
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

// CW does not always follow the stored bits. sub.b on 0x80 and 0x01 stores 0x7F in both modes, but
// the exact difference is 128 - 1 = 127 unsigned and -128 - 1 = -129 signed, so only the second is
// negative. Counts wrap at the operand width: shl.b by 9 shifts by 1, shl.d by 32 not at all.
// Signed division truncates toward zero: 0xF9 is -7, so div.b by 2 gives -3 (0xFD) and rem.b gives
// -1 (0xFF). A zero divisor gives quotient 0 and leaves the dividend as the remainder.
INSTANTIATE_TEST_SUITE_P(Table, RegisterFormTest,
                         ::testing::Values(
                             // shifts and rotates: masked counts, signed_mode picks arithmetic shifts
                             RegisterCase{"shl.b r40, r50", false, 0x41, 9, 0x82, Cw::NEGATIVE},
                             RegisterCase{"shl.d r40, r50", false, 0x1234, 32, 0x1234, Cw::POSITIVE},
                             RegisterCase{"shr.b r40, r50", false, 0x80, 1, 0x40, Cw::POSITIVE},
                             RegisterCase{"shr.b r40, r50", true, 0x80, 1, 0xC0, Cw::NEGATIVE},
                             RegisterCase{"shr.d r40, r50", true, 0x80000000, 33, 0xC0000000, Cw::NEGATIVE},
                             RegisterCase{"shr.w r40, r50", false, 0x8000, 15, 0x0001, Cw::POSITIVE},
                             RegisterCase{"rol.b r40, r50", false, 0x81, 9, 0x03, Cw::POSITIVE},
                             RegisterCase{"rol.w r40, r50", false, 0x8001, 17, 0x0003, Cw::POSITIVE},
                             RegisterCase{"ror.w r40, r50", false, 0x1234, 16, 0x1234, Cw::POSITIVE},
                             RegisterCase{"ror.d r40, r50", false, 0x00000001, 1, 0x80000000, Cw::NEGATIVE},
                             // add, multiply, or leave CW alone
                             RegisterCase{"add.b r40, r50", false, 0xFF, 0x01, 0x00, Cw::UNCHANGED},
                             RegisterCase{"add.d r40, r50", false, 0xFFFFFFFF, 2, 1, Cw::UNCHANGED},
                             RegisterCase{"mul.w r40, r50", false, 0xFFFF, 0xFFFF, 0x0001, Cw::UNCHANGED},
                             RegisterCase{"mul.d r40, r50", false, 0x10000, 0x10000, 0, Cw::UNCHANGED},
                             RegisterCase{"or.b r40, r50", false, 0x80, 0x01, 0x81, Cw::UNCHANGED},
                             // subtract: exact difference at 8/16 bits by signed_mode, wrapped at 32
                             RegisterCase{"sub.b r40, r50", false, 0x80, 0x01, 0x7F, Cw::POSITIVE},
                             RegisterCase{"sub.b r40, r50", true, 0x80, 0x01, 0x7F, Cw::NEGATIVE},
                             RegisterCase{"sub.w r40, r50", false, 0x0001, 0xFFFF, 0x0002, Cw::NEGATIVE},
                             RegisterCase{"sub.d r40, r50", false, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, Cw::NEGATIVE},
                             // divide and remainder, including zero divisors and MIN / -1
                             RegisterCase{"div.b r40, r50", true, 0xF9, 0x02, 0xFD, Cw::UNCHANGED},
                             RegisterCase{"rem.b r40, r50", true, 0xF9, 0x02, 0xFF, Cw::UNCHANGED},
                             RegisterCase{"div.b r40, r50", false, 0xF9, 0x02, 0x7C, Cw::UNCHANGED},
                             RegisterCase{"div.b r40, r50", true, 0x80, 0xFF, 0x80, Cw::UNCHANGED},
                             RegisterCase{"rem.b r40, r50", true, 0x80, 0xFF, 0x00, Cw::UNCHANGED},
                             RegisterCase{"div.b r40, r50", false, 0x33, 0x00, 0x00, Cw::UNCHANGED},
                             RegisterCase{"rem.b r40, r50", true, 0x33, 0x00, 0x33, Cw::UNCHANGED},
                             RegisterCase{"div.w r40, r50", true, 0x8000, 0xFFFF, 0x8000, Cw::UNCHANGED},
                             RegisterCase{"rem.w r40, r50", true, 0x8000, 0xFFFF, 0x0000, Cw::UNCHANGED},
                             RegisterCase{"div.w r40, r50", true, 0x1234, 0, 0, Cw::UNCHANGED},
                             RegisterCase{"div.d r40, r50", true, 0x80000000, 0xFFFFFFFF, 0x80000000, Cw::UNCHANGED},
                             RegisterCase{"rem.d r40, r50", true, 0x80000000, 0xFFFFFFFF, 0, Cw::UNCHANGED},
                             RegisterCase{"div.d r40, r50", false, 0xFFFFFFFF, 2, 0x7FFFFFFF, Cw::UNCHANGED},
                             RegisterCase{"div.d r40, r50", true, 7, 0, 0, Cw::UNCHANGED},
                             RegisterCase{"rem.d r40, r50", false, 7, 0, 7, Cw::UNCHANGED},
                             // and / xor set CW from the result
                             RegisterCase{"and.w r40, r50", false, 0xFF00, 0x8F00, 0x8F00, Cw::NEGATIVE},
                             RegisterCase{"xor.d r40, r50", false, 0x1234, 0x1234, 0, Cw::ZERO},
                             // compare: .b signed whatever SM says, .w by SM, .d wrapped; nothing stored
                             RegisterCase{"cmp.b r40, r50", false, 0xFF, 0x01, 0xFF, Cw::NEGATIVE},
                             RegisterCase{"cmp.w r40, r50", false, 0xFFFF, 0x0001, 0xFFFF, Cw::POSITIVE},
                             RegisterCase{"cmp.w r40, r50", true, 0xFFFF, 0x0001, 0xFFFF, Cw::NEGATIVE},
                             RegisterCase{"cmp.d r40, r50", false, 0x7FFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF, Cw::NEGATIVE},
                             RegisterCase{"cmp.d r40, r50", false, 5, 5, 5, Cw::ZERO},
                             // test
                             RegisterCase{"test.b r40, r50", false, 0x80, 0xFF, 0x80, Cw::NEGATIVE},
                             RegisterCase{"test.w r40, r50", false, 0x0080, 0xFFFF, 0x0080, Cw::POSITIVE},
                             RegisterCase{"test.d r40, r50", false, 0xF0, 0x0F, 0xF0, Cw::ZERO}),
                         SignedModeName{});

// ---- immediate forms: rd = r40 ----
// The high byte of an 8-bit immediate word (shift and rotate counts at every
// width, byte operands) is ignored; those cases are written as `.word` with
// 0xEE in it, which the assembler never writes.
struct ImmediateCase {
  const char* source;
  bool sm;
  uint32_t dst, expected;
  Cw cw;
  // Distance to the next instruction: the opcode word plus the immediate, which takes one word for
  // shift counts, bytes and 16-bit operands (4 in all) and two words for a 32-bit operand (6).
  uint32_t length;
};
void PrintTo(const ImmediateCase& c, std::ostream* os) { print_source_case(c, os); }
class ImmediateFormTest : public VmFixture, public ::testing::WithParamInterface<ImmediateCase> {};

TEST_P(ImmediateFormTest, StoresResultAndSetsConditionWord) {
  const ImmediateCase& t = GetParam();
  const unsigned width = width_of(t.source);
  load(t.source);
  m.regs.set_d(RD, merge(FILL, t.dst, width));
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  EXPECT_EQ(step(), CODE + t.length);
  EXPECT_EQ(m.regs.d(RD), merge(FILL, t.expected, width));
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

// The two cmp.b rows differ only in signed mode: 255 - 1 = 254 is positive, -1 - 1 = -2 is
// negative. The register form above is different, as it finds 0xFF against 0x01 negative even with
// signed mode off. The unsigned row also shows that the high byte is dropped, since 255 - 0xEE01
// would be negative. GoogleTest requires unique test names, so the name generator must tell rows
// with the same text apart.
INSTANTIATE_TEST_SUITE_P(
    Table, ImmediateFormTest,
    ::testing::Values(
        ImmediateCase{".word 0xBD40, 0xEE09  ; shl.b r40, 9 (high byte 0xEE)", false, 0x41, 0x82, Cw::NEGATIVE, 4},
        ImmediateCase{".word 0xBF40, 0xEE1F  ; shl.d r40, 31 (high byte 0xEE)", false, 1, 0x80000000, Cw::NEGATIVE, 4},
        ImmediateCase{".word 0xC240, 0xEE04  ; shr.d r40, 4 (high byte 0xEE)", true, 0x80000000, 0xF8000000,
                      Cw::NEGATIVE, 4},
        ImmediateCase{".word 0xC440, 0xEE11  ; rol.w r40, 17 (high byte 0xEE)", false, 0x8001, 0x0003, Cw::POSITIVE, 4},
        ImmediateCase{".word 0xC940, 0xEE02  ; add.b r40, 2 (high byte 0xEE)", false, 0xFF, 0x01, Cw::UNCHANGED, 4},
        ImmediateCase{"add.d r40, 0x10", false, 0xFFFFFFFF, 0x0F, Cw::UNCHANGED, 6},
        ImmediateCase{".word 0xCC40, 0xEE01  ; sub.b r40, 1 (high byte 0xEE)", true, 0x80, 0x7F, Cw::NEGATIVE, 4},
        ImmediateCase{"div.d r40, 0xFFFFFFFF", true, 0x80000000, 0x80000000, Cw::UNCHANGED, 6},
        ImmediateCase{"div.d r40, 0", false, 9, 0, Cw::UNCHANGED, 6},
        ImmediateCase{"rem.d r40, 0", false, 9, 9, Cw::UNCHANGED, 6},
        ImmediateCase{"and.w r40, 0xF0", false, 0x0F, 0, Cw::ZERO, 4},
        ImmediateCase{".word 0xE140, 0xEE01  ; cmp.b r40, 1 (high byte 0xEE)", false, 0xFF, 0xFF, Cw::POSITIVE, 4},
        ImmediateCase{".word 0xE140, 0xEE01  ; cmp.b r40, 1 (high byte 0xEE)", true, 0xFF, 0xFF, Cw::NEGATIVE, 4},
        ImmediateCase{"cmp.d r40, 0xFFFFFFFF", false, 0x7FFFFFFF, 0x7FFFFFFF, Cw::NEGATIVE, 6},
        ImmediateCase{"test.w r40, 0x8000", false, 0x8000, 0x8000, Cw::NEGATIVE, 4}),
    SignedModeName{});

// ---- one-register operations and extensions (2 bytes), on r40 ----
struct OneRegisterCase {
  const char* source;
  // Both are whole 32-bit registers, not operand-width numbers as in the tables above, so each row
  // spells out the bytes that a narrow operation must keep.
  uint32_t value, expected;
  Cw cw;
};
void PrintTo(const OneRegisterCase& c, std::ostream* os) { print_source_case(c, os); }
class OneRegisterTest : public VmFixture, public ::testing::WithParamInterface<OneRegisterCase> {};

TEST_P(OneRegisterTest, OperatesInPlace) {
  const OneRegisterCase& t = GetParam();
  load(t.source);
  m.regs.set_d(RD, t.value);
  m.cw = CW_SENTINEL;
  EXPECT_EQ(step(), CODE + 2);
  EXPECT_EQ(m.regs.d(RD), t.expected);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

// CW follows the narrow result, not the register: inc.b turns 0xFF into 0x00 without a carry into
// the bytes above and reports zero. At 8 bits 0x80 is its own negation, so neg.b leaves it
// negative. The extensions write only their target width: sext.bw turns 0x11110080 into
// 0x1111FF80, while sext.bd replaces the whole register.
INSTANTIATE_TEST_SUITE_P(Table, OneRegisterTest,
                         ::testing::Values(OneRegisterCase{"inc.b r40", 0x123400FF, 0x12340000, Cw::ZERO},
                                           OneRegisterCase{"dec.w r40", 0x12340000, 0x1234FFFF, Cw::NEGATIVE},
                                           OneRegisterCase{"not.d r40", 0, 0xFFFFFFFF, Cw::NEGATIVE},
                                           OneRegisterCase{"neg.b r40", 0x80, 0x80, Cw::NEGATIVE},
                                           OneRegisterCase{"neg.d r40", 1, 0xFFFFFFFF, Cw::NEGATIVE},
                                           OneRegisterCase{"inc.d r40", 0x7FFFFFFF, 0x80000000, Cw::NEGATIVE},
                                           OneRegisterCase{"sext.bw r40", 0x11110080, 0x1111FF80, Cw::UNCHANGED},
                                           OneRegisterCase{"sext.bd r40", 0x11111180, 0xFFFFFF80, Cw::UNCHANGED},
                                           OneRegisterCase{"sext.wd r40", 0x11118000, 0xFFFF8000, Cw::UNCHANGED}),
                         SourceName{});

// ---- bit operations ----
TEST_F(VmFixture, BitCountersIncrementOneByteCounterPerSetBit) {
  load("bitcount.b r30, re0");
  // Bit n of the source adds one to the byte counter at E0 + n. 0x05 has bits 0 and 2 set, so
  // B[E0] and B[E2] step and B[E1] stays 0.
  m.regs.set_b(0x30, 0x05);
  m.regs.set_b(0xE2, 0xFF);  // wraps to 0
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.b(0xE0), 1);
  EXPECT_EQ(m.regs.b(0xE1), 0);
  EXPECT_EQ(m.regs.b(0xE2), 0);

  load("bitcount.w r80, rc0");
  // At 16 bits the counters span C0 to CF. 0x8001 sets the first and the last bit, which checks
  // both ends of that span; B[C7] stands for the clear bits between them.
  m.regs.set_w(0x80, 0x8001);
  step();
  EXPECT_EQ(m.regs.b(0xC0), 1);
  EXPECT_EQ(m.regs.b(0xCF), 1);
  EXPECT_EQ(m.regs.b(0xC7), 0);
}

TEST_F(VmFixture, SixteenBitCounterAboveF0ChangesNothing) {
  load("bitcount.w rf1, r10");
  // The operand order is as above, so F1 is the source and the counters would be B[10] to B[1F].
  // With all sixteen bits set, an instruction that did count would change every one of them.
  m.regs.set_w(0xF1, 0xFFFF);
  RegisterFile before = m.regs;
  EXPECT_EQ(step(), CODE + 4);
  before.set_d(reg::PC, CODE + 4);  // the PC is the only register that changes
  EXPECT_EQ(std::memcmp(before.data(), m.regs.data(), 0x110), 0);
}

struct LowBitCase {
  const char* source;
  // rd and rs repeat the register numbers of the text because the test reaches the registers by
  // offset, so the two must agree. value and expected are full 32-bit contents even where the
  // instruction uses only part of them.
  uint32_t rd, rs, value, expected;
  Cw cw;
};
void PrintTo(const LowBitCase& c, std::ostream* os) { print_source_case(c, os); }
class LowestSetBitTest : public VmFixture, public ::testing::WithParamInterface<LowBitCase> {};

TEST_P(LowestSetBitTest, WidthsFollowTheRegisterAreas) {
  const LowBitCase& t = GetParam();
  load(t.source);
  m.regs.set_d(t.rs, t.value);
  // The pattern shows how many bytes the result takes. It is written after the source, so the two
  // registers must not overlap.
  m.regs.set_d(t.rd, 0x5A5A5A5A);
  step();
  EXPECT_EQ(m.regs.d(t.rd), t.expected);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

// The register number sets the width: r40 and r44 work on 32 bits, r80, r90 and ra0 on 16, re0 and
// rf0 on 8. So 0x10000 in r90 counts as zero, because its low 16 bits hold no set bit; the result
// is -1 and only the low half of ra0 becomes 0xFFFF. CW follows the index, so bit 0 gives zero and
// an empty operand gives negative.
INSTANTIATE_TEST_SUITE_P(Table, LowestSetBitTest,
                         ::testing::Values(LowBitCase{"lowbit r44, r40", 0x44, 0x40, 0, 0xFFFFFFFF, Cw::NEGATIVE},
                                           LowBitCase{"lowbit r44, r40", 0x44, 0x40, 8, 3, Cw::POSITIVE},
                                           LowBitCase{"lowbit r44, r40", 0x44, 0x40, 1, 0, Cw::ZERO},
                                           LowBitCase{"lowbit r44, r40", 0x44, 0x40, 0x80000000, 31, Cw::POSITIVE},
                                           LowBitCase{"lowbit ra0, r90", 0xA0, 0x90, 0x10000, 0x5A5AFFFF, Cw::NEGATIVE},
                                           LowBitCase{"lowbit ra0, r80", 0xA0, 0x80, 0x8000, 0x5A5A000F, Cw::POSITIVE},
                                           LowBitCase{"lowbit rf0, re0", 0xF0, 0xE0, 0x100, 0x5A5A5AFF, Cw::NEGATIVE}),
                         SourceName{});

// ---- read-modify-write memory in the five address forms ----
TEST_F(VmFixture, MemoryReadModifyWriteUsesEveryAddressForm) {
  constexpr uint32_t A = 0x8000;
  load(R"(
        inc.d [r48]             ; M32 + 1 -> 0
        inc.d [r40 + 0x10]      ; M32 + 1 -> 1
        inc.d [0x8000]          ; M32 + 1 -> 2
        not.d [8 + r40 + 8]     ; -> 0xFFFFFFFD
        neg.d [r40 + r44]       ; -> 3
        halt
)");
  // With D[40] = 0x7FF0, D[44] = 0x10 and D[48] = 0x8000, all five operands come to 0x8000. Each
  // instruction works on the result of the one before, so a form that reached another address
  // would spoil the final 3.
  m.regs.set_d(0x40, A - 0x10);
  m.regs.set_d(0x44, 0x10);
  m.memory.store<uint32_t>(A, 0xFFFFFFFF);
  m.regs.set_d(0x48, A);
  m.cw = CW_SENTINEL;
  run_to_halt();
  EXPECT_EQ(m32(A), 3u);
  // On memory these operations leave CW alone, whereas inc, not and neg on a register set it in
  // the table above.
  EXPECT_TRUE(cw_is(m.cw, Cw::UNCHANGED));

  load(R"(
        test.w [0x8000]
        halt
)");
  m.memory.store<uint16_t>(A, 0x8000);
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, Cw::NEGATIVE));
  load(R"(
        test.q [0x8000]         ; CW64 is never negative
        halt
)");
  m.memory.store<uint64_t>(A, uint64_t{1} << 63);
  run_to_halt();
  EXPECT_TRUE(cw_is(m.cw, Cw::POSITIVE));
}

// ---- the 64-bit group: destination Q[40], source Q[50] ----
struct Case64 {
  const char* source;
  bool sm;
  uint64_t dst, src, expected;
  Cw cw;
};
void PrintTo(const Case64& c, std::ostream* os) { print_source_case(c, os); }
class Int64RegisterTest : public VmFixture, public ::testing::WithParamInterface<Case64> {};

TEST_P(Int64RegisterTest, RegisterForm) {
  const Case64& t = GetParam();
  load(t.source);
  m.regs.set_q(0x40, t.dst);
  m.regs.set_q(0x50, t.src);
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.q(0x40), t.expected);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

constexpr uint64_t MIN64 = uint64_t{1} << 63;
// CW tells only zero from nonzero here: MIN64 from ror.q and cmp.q of -5 against 3 both count as
// positive. and.q leaves CW alone although and.w sets it. Counts are masked with 63, so shl.q by
// 65 turns 1 into 2. MIN64 / -1 does not fit in 64 bits; the rows fix its quotient at MIN64 and
// its remainder at 0. -7 / 2 gives -3.
INSTANTIATE_TEST_SUITE_P(
    Table, Int64RegisterTest,
    ::testing::Values(
        Case64{"shl.q r40, r50", false, 1, 65, 2, Cw::POSITIVE},
        Case64{"shr.q r40, r50", true, MIN64, 4, 0xF800000000000000, Cw::POSITIVE},
        Case64{"shr.q r40, r50", false, MIN64, 63, 1, Cw::POSITIVE},
        Case64{"ror.q r40, r50", false, 1, 1, MIN64, Cw::POSITIVE},
        Case64{"add.q r40, r50", false, ~uint64_t{0}, 1, 0, Cw::UNCHANGED},
        Case64{"sub.q r40, r50", false, 3, 3, 0, Cw::ZERO},
        Case64{"mul.q r40, r50", false, 1ull << 32, 1ull << 32, 0, Cw::UNCHANGED},
        Case64{"div.q r40, r50", true, MIN64, ~uint64_t{0}, MIN64, Cw::UNCHANGED},
        Case64{"div.q r40, r50", true, 5, 0, 0, Cw::UNCHANGED},
        Case64{"rem.q r40, r50", true, MIN64, ~uint64_t{0}, 0, Cw::UNCHANGED},
        Case64{"rem.q r40, r50", false, 5, 0, 5, Cw::UNCHANGED},
        Case64{"div.q r40, r50", true, static_cast<uint64_t>(-7), 2, static_cast<uint64_t>(-3), Cw::UNCHANGED},
        Case64{"and.q r40, r50", false, 0xF0, 0x0F, 0, Cw::UNCHANGED},
        Case64{"cmp.q r40, r50", false, static_cast<uint64_t>(-5), 3, static_cast<uint64_t>(-5), Cw::POSITIVE},
        Case64{"cmp.q r40, r50", false, 7, 7, 7, Cw::ZERO},
        Case64{"test.q r40, r50", false, MIN64, MIN64, MIN64, Cw::POSITIVE},
        Case64{"mov.q r40, r50", false, 1, 0x1122334455667788, 0x1122334455667788, Cw::UNCHANGED},
        Case64{"movzx.bq r40, r50", false, ~uint64_t{0}, 0x1122334455667788, 0x88, Cw::UNCHANGED},
        Case64{"movzx.dq r40, r50", false, ~uint64_t{0}, 0x1122334455667788, 0x55667788, Cw::UNCHANGED}),
    SignedModeName{});

TEST_F(VmFixture, Int64ImmediateFormsAndLengths) {
  load(R"(
        li.q r40, 0x8000000000000001    ; 12 bytes
        shl.q r40, 65                   ; by 65 AND 63 = 1, 6 bytes
)");
  m.cw = CW_SENTINEL;
  // A budget of one instruction stops the run right after li.q, so BudgetExhausted is the normal
  // outcome; this program has no halt.
  EXPECT_EQ(run(CODE, 1).status, ExecStatus::BudgetExhausted);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 12);
  run(CODE + 12, 1);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 18);
  EXPECT_EQ(m.regs.q(0x40), 2u);
  EXPECT_TRUE(cw_is(m.cw, Cw::POSITIVE));

  load(R"(
        div.q r40, 7                    ; CW64 of the quotient (0)
        halt
)");
  // 6 / 7 gives 0, which makes CW zero. The immediate form of div.q sets CW from the quotient,
  // while the register rows above expect div.q to leave it unchanged.
  m.regs.set_q(0x40, 6);
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0u);
  EXPECT_TRUE(cw_is(m.cw, Cw::ZERO));
}

TEST_F(VmFixture, Int64ExtensionsAndUnaryOperations) {
  load("sext.bq r40\nhalt");
  m.regs.set_q(0x40, 0xFFFFFFFF00000080);
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0xFFFFFFFFFFFFFF80);
  load("zext.dq r40\nhalt");
  // Bit 31 is set, so a sign extension would leave the upper half as it is; only a zero extension
  // clears it.
  m.regs.set_q(0x40, 0xFFFFFFFF80000000);
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0x80000000u);
  load("neg.q r40\nhalt");  // -1, and CW64 is positive and odd
  m.regs.set_q(0x40, 1);
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), ~uint64_t{0});
  // Sign and low bit are checked apart because -1 must count both as positive and as odd; an even
  // branch falls through on an odd CW.
  EXPECT_GT(m.cw, 0);
  EXPECT_EQ(m.cw & 1, 1);
}

}  // namespace
}  // namespace orva::test
