// The general two-operand instruction (opcodes 86, 87): operations, widths,
// addressing modes and lengths, and the address arithmetic of mode 15.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "vm/general_form.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

// Checks the two-operand instruction at each level: single programs, a table of operations by
// width, and a sweep over every opcode word of the family. Programs are stepped once or run to
// HALT, then registers, memory, CW and the instruction's length are compared. The lengths come
// from general_length, which must agree with how far the machine really moves PC. CW_SENTINEL is
// loaded beforehand where a test must tell an untouched CW from a written one.
class GeneralInstructionTest : public VmFixture {};

// 0xFE + 0x05 is 0x103: the byte becomes 0x03 and the carry is dropped, so the upper three bytes
// of D[08] stay 0x112233.
TEST_F(GeneralInstructionTest, ByteAddFromMemoryLeavesConditionWord) {
  load("add.b r08, [r04]");  // B[08] += M8[D[04]]
  m.regs.set_d(0x04, 0x6000);
  *vm(0x6000) = 0x05;
  m.regs.set_d(0x08, 0x112233FE);
  m.cw = CW_SENTINEL;
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.d(0x08), 0x11223303u);
  EXPECT_TRUE(cw_is(m.cw, Cw::UNCHANGED));
}

TEST_F(GeneralInstructionTest, ImmediateDestinationsAndLengths) {
  load(R"(
        mov.d [r40], 0xA1B2C3D4                 ; 8 bytes
second: mov.q [0x6100], 0x0102030405060708      ; 14 bytes
third:
)");
  m.regs.set_d(0x40, 0x6000);
  EXPECT_EQ(step(), CODE + 8);
  run(CODE + 8, 1);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 8 + 14);
  // The labels come from the assembler and the PC values from the machine, so the two must agree
  // on both lengths.
  EXPECT_EQ(at("second"), CODE + 8);
  EXPECT_EQ(at("third"), CODE + 8 + 14);
  EXPECT_EQ(m32(0x6000), 0xA1B2C3D4u);
  EXPECT_EQ(m.memory.load<uint64_t>(0x6100), 0x0102030405060708u);
}

// Mode 14: a memory destination [D[40] + D[44]] and an immediate source.
struct CwCase {
  const char* source;
  bool sm;
  unsigned bytes;  // the operation's width
  // Just the first `bytes` bytes of each value are used.
  uint64_t dst, expected;
  Cw cw;
};
void PrintTo(const CwCase& c, std::ostream* os) { print_source_case(c, os); }
class GeneralOperationTest : public VmFixture, public ::testing::WithParamInterface<CwCase> {};

// The eight bytes at the destination are filled with 0xA5 and the operand is laid over the first
// ones. Afterwards all eight are compared, so a store wider than the operation is caught: for the
// first row the result must be 0xA5A5A5A5A5A5A57F.
TEST_P(GeneralOperationTest, OperationAtWidth) {
  const CwCase& t = GetParam();
  constexpr uint32_t A = 0x6000;
  load(t.source);
  m.memory.store<uint64_t>(A, 0xA5A5A5A5A5A5A5A5);
  std::memcpy(vm(A), &t.dst, t.bytes);
  // The address is split as 0x5FE0 + 0x20, so leaving out either register would miss the operand.
  m.regs.set_d(0x40, A - 0x20);
  m.regs.set_d(0x44, 0x20);
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  // Read before the step, so the mode and length checks use the word as it was assembled.
  const uint16_t opcode_word = m.memory.load<uint16_t>(CODE);
  EXPECT_EQ(general_fields(opcode_word).mode, 14);
  EXPECT_EQ(step() - CODE, general_length(opcode_word));
  uint64_t stored = 0xA5A5A5A5A5A5A5A5;
  std::memcpy(&stored, &t.expected, t.bytes);
  EXPECT_EQ(m.memory.load<uint64_t>(A), stored);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

constexpr uint64_t MIN64 = uint64_t{1} << 63;
// The first two rows differ only in signed mode: 0x80 - 1 is 128 - 1 = 127, or -128 - 1 = -129.
// Both store 0x7F, but CW follows the widened result. The add and or rows leave CW alone at 8 and
// 32 bits yet set it at 64 bits. The other rows take the sign from the top bit of the operation's
// width, as 0x8000 does for a word.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralOperationTest,
    ::testing::Values(CwCase{"sub.b [r40 + r44], 0x01", false, 1, 0x80, 0x7F, Cw::POSITIVE},
                      CwCase{"sub.b [r40 + r44], 0x01", true, 1, 0x80, 0x7F, Cw::NEGATIVE},
                      CwCase{"test.w [r40 + r44], 0xFFFF", false, 2, 0x0080, 0x0080, Cw::POSITIVE},
                      CwCase{"test.w [r40 + r44], 0xFFFF", false, 2, 0x8000, 0x8000, Cw::NEGATIVE},
                      CwCase{"sub.d [r40 + r44], 0xFFFFFFFF", false, 4, 0x7FFFFFFF, 0x80000000, Cw::NEGATIVE},
                      CwCase{"or.d [r40 + r44], 1", false, 4, 0x80000000, 0x80000001, Cw::UNCHANGED},
                      CwCase{"xor.d [r40 + r44], 0x1234", false, 4, 0x1234, 0, Cw::ZERO},
                      CwCase{"and.w [r40 + r44], 0x8F0F", false, 2, 0xFF00, 0x8F00, Cw::NEGATIVE},
                      CwCase{"cmp.q [r40 + r44], 4", false, 8, 6, 6, Cw::POSITIVE},
                      CwCase{"cmp.q [r40 + r44], 6", false, 8, 4, 4, Cw::NEGATIVE},
                      CwCase{"cmp.q [r40 + r44], 5", false, 8, 5, 5, Cw::ZERO},
                      CwCase{"add.q [r40 + r44], 1", false, 8, MIN64, MIN64 + 1, Cw::NEGATIVE},
                      CwCase{"or.q [r40 + r44], 2", false, 8, 0, 2, Cw::POSITIVE},
                      CwCase{"test.q [r40 + r44], 0x8000000000000000", false, 8, MIN64, MIN64, Cw::NEGATIVE},
                      CwCase{"xor.q [r40 + r44], 7", false, 8, 7, 0, Cw::ZERO},
                      CwCase{"add.b [r40 + r44], 0x01", false, 1, 0xFF, 0x00, Cw::UNCHANGED},
                      CwCase{"mov.b [r40 + r44], 0x22", false, 1, 0x11, 0x22, Cw::UNCHANGED}),
    SignedModeName{});

// All eight bytes must change, not just the low four. CW is positive because the result's top bit
// is clear, and odd because its lowest bit is set.
TEST_F(GeneralInstructionTest, SixtyFourBitAndReplacesTheWholeRegister) {
  load(R"(
        and.q r40, [r50]
        halt
.org 0x6000
        .qword 0x00FF00FF00FF00FF
)");
  m.regs.set_q(0x40, 0xFFFFFFFFFFFFFFFF);
  m.regs.set_d(0x50, 0x6000);
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0x00FF00FF00FF00FFu);
  EXPECT_GT(m.cw, 0);
  EXPECT_EQ(m.cw & 1, 1);
}

// The addresses come to 0x6000 + 0x100 + 0x20 = 0x6120 and 0x100 + 0x6200 = 0x6300. The last move
// stores D[40], so it depends on the first one having loaded it.
TEST_F(GeneralInstructionTest, SourceAddressModes) {
  // The register byte that modes 2 and 9 do not use is ignored; the assembler
  // writes it as 0, so those two instructions are written as words with a
  // non-zero byte there.
  load(R"(
        mov.d r40, [0x6000 + r50 + 0x20]
        .word 0x5702, 0xEE44, 0x6200, 0x0000    ; mov.d r44, [0x6200] with 0xEE in the unused byte
        mov.d r48, [r50 + r60]
        .word 0x5709, 0x7740, 0x6400, 0x0000    ; mov.d [0x6400], r40 with 0x77 in the unused byte
        halt
.org 0x6120
        .dword 0x11111111
.org 0x6200
        .dword 0x22222222
.org 0x6300
        .dword 0x33333333
)");
  m.regs.set_d(0x50, 0x100);
  m.regs.set_d(0x54, 0x20);
  m.regs.set_d(0x60, 0x6200);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), 0x11111111u);
  EXPECT_EQ(m.regs.d(0x44), 0x22222222u);
  EXPECT_EQ(m.regs.d(0x48), 0x33333333u);
  EXPECT_EQ(m32(0x6400), 0x11111111u);
}

// The address itself is the result and nothing is read from it: 0x1000 + 0x100 + 0x10 gives
// 0x1110, and 0xCAFE0000 is simply pushed. HALT is reached properly only if both no-operations
// skip their second word, and DSP shows that they push nothing.
TEST_F(GeneralInstructionTest, ModeFifteenComputesOrPushesAddresses) {
  // Mode 15 at widths 32 and 64, and with operations 5..7, has no effect and
  // no written form.
  load(R"(
        lea r40, [0x1000 + r50 + 0x10]
        lea r44, [r50 + r60]
        pusha [0xCAFE0000]              ; 6 bytes
        pusha [r50 + r60]
        .word 0x570F, 0x0000            ; mode 15 at width 32: a 4-byte no-operation
        .word 0x566F, 0x0000            ; mode 15, operation 6: likewise
        halt
)");
  m.regs.set_d(0x50, 0x100);
  m.regs.set_d(0x60, 0x22);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), 0x1110u);
  EXPECT_EQ(m.regs.d(0x44), 0x122u);
  EXPECT_EQ(m32(DATA_STACK - 4), 0xCAFE0000u);
  EXPECT_EQ(m32(DATA_STACK - 8), 0x122u);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 8);
}

// A property over all 512 opcode words of the family rather than a program:
// each is written into memory by itself, with zero operand words.
TEST_F(GeneralInstructionTest, EveryModeAndWidthHasItsTableLength) {
  // Nine bits cover both opcodes: 0x5600 to 0x56FF and 0x5700 to 0x57FF.
  for (uint32_t low = 0; low < 512; ++low) {
    const uint16_t wd = static_cast<uint16_t>(0x5600 + low);
    // Each word starts from fresh registers, since an earlier one may have changed them. DSP is
    // then set again because the address pushes of mode 15 need a data stack.
    m.regs = RegisterFile{};
    m.regs.set_d(reg::DSP, DATA_STACK);
    // Clears the previous opcode and anything stored after it, so the operand words are zero
    // again.
    std::memset(vm(CODE), 0, 32);
    m.memory.store<uint16_t>(CODE, wd);
    EXPECT_EQ(step() - CODE, general_length(wd)) << std::hex << wd;
  }
}

}  // namespace
}  // namespace orva::test
