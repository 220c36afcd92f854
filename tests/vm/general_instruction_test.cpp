// The general two-operand instruction (opcodes 86, 87): operations, widths,
// addressing modes and lengths, and the address arithmetic of mode 15.
#include <cstdint>

#include <gtest/gtest.h>

#include "vm/general_form.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

enum Width : uint8_t { W8, W16, W32, W64 };
enum Op : uint8_t { MOV, ADD, SUB, CMP, TEST, AND, OR, XOR };

uint16_t word(uint8_t width, uint8_t op, uint8_t mode) { return general_opcode_word(width, op, mode); }

class GeneralInstructionTest : public VmFixture {};

TEST_F(GeneralInstructionTest, ByteAddFromMemoryLeavesConditionWord) {
  m.regs.set_d(0x04, 0x6000);
  *vm(0x6000) = 0x05;
  m.regs.set_d(0x08, 0x112233FE);
  m.cw = CW_SENTINEL;
  w(0x5610).w(0x0408);  // width 8, add, mode 0: B[08] += M8[D[04]]
  EXPECT_EQ(step(), CODE + 4);
  EXPECT_EQ(m.regs.d(0x08), 0x11223303u);
  EXPECT_TRUE(cw_is(m.cw, Cw::UNCHANGED));
}

TEST_F(GeneralInstructionTest, ImmediateDestinationsAndLengths) {
  m.regs.set_d(0x40, 0x6000);
  w(word(W32, MOV, 6)).lohi(0x40, 0).d32(0xA1B2C3D4);  // M32[D[40]] <- imm, 8 bytes
  const uint32_t second = here;
  w(word(W64, MOV, 10)).d32(0x6100).q64(0x0102030405060708);  // M64[I32(2)] <- imm64, 14 bytes
  const uint32_t third = here;
  EXPECT_EQ(step(), second);
  EXPECT_EQ(second - CODE, 8u);
  run(second, 1);
  EXPECT_EQ(m.regs.d(reg::PC), third);
  EXPECT_EQ(third - second, 14u);
  EXPECT_EQ(m32(0x6000), 0xA1B2C3D4u);
  EXPECT_EQ(m.memory.load<uint64_t>(0x6100), 0x0102030405060708u);
}

struct CwCase {
  uint8_t width, op;
  bool sm;
  uint64_t dst, src, expected;
  Cw cw;
};
class GeneralOperationTest : public VmFixture, public ::testing::WithParamInterface<CwCase> {};

// Mode 14 (memory destination [D[hi] + D[lo]], immediate source) at every width.
TEST_P(GeneralOperationTest, OperationAtWidth) {
  const CwCase& t = GetParam();
  constexpr uint32_t A = 0x6000;
  m.memory.store<uint64_t>(A, 0xA5A5A5A5A5A5A5A5);
  const unsigned bytes = 1u << t.width;
  std::memcpy(vm(A), &t.dst, bytes);
  m.regs.set_d(0x40, A - 0x20);
  m.regs.set_d(0x44, 0x20);
  m.signed_mode = t.sm;
  m.cw = CW_SENTINEL;
  w(word(t.width, t.op, 14)).lohi(0x40, 0x44);
  if (t.width <= W16) w(static_cast<uint16_t>(t.src));
  else if (t.width == W32) d32(static_cast<uint32_t>(t.src));
  else q64(t.src);
  EXPECT_EQ(step() - CODE, general_length(word(t.width, t.op, 14)));
  uint64_t stored = 0xA5A5A5A5A5A5A5A5;
  std::memcpy(&stored, &t.expected, bytes);
  EXPECT_EQ(m.memory.load<uint64_t>(A), stored);
  EXPECT_TRUE(cw_is(m.cw, t.cw));
}

constexpr uint64_t MIN64 = uint64_t{1} << 63;
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralOperationTest,
    ::testing::Values(
        CwCase{W8, SUB, false, 0x80, 0x01, 0x7F, Cw::POSITIVE}, CwCase{W8, SUB, true, 0x80, 0x01, 0x7F, Cw::NEGATIVE},
        CwCase{W16, TEST, false, 0x0080, 0xFFFF, 0x0080, Cw::POSITIVE},
        CwCase{W16, TEST, false, 0x8000, 0xFFFF, 0x8000, Cw::NEGATIVE},
        CwCase{W32, SUB, false, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, Cw::NEGATIVE},
        CwCase{W32, OR, false, 0x80000000, 1, 0x80000001, Cw::UNCHANGED},
        CwCase{W32, XOR, false, 0x1234, 0x1234, 0, Cw::ZERO}, CwCase{W16, AND, false, 0xFF00, 0x8F0F, 0x8F00, Cw::NEGATIVE},
        CwCase{W64, CMP, false, 6, 4, 6, Cw::POSITIVE}, CwCase{W64, CMP, false, 4, 6, 4, Cw::NEGATIVE},
        CwCase{W64, CMP, false, 5, 5, 5, Cw::ZERO}, CwCase{W64, ADD, false, MIN64, 1, MIN64 + 1, Cw::NEGATIVE},
        CwCase{W64, OR, false, 0, 2, 2, Cw::POSITIVE}, CwCase{W64, TEST, false, MIN64, MIN64, MIN64, Cw::NEGATIVE},
        CwCase{W64, XOR, false, 7, 7, 0, Cw::ZERO}, CwCase{W8, ADD, false, 0xFF, 0x01, 0x00, Cw::UNCHANGED},
        CwCase{W8, MOV, false, 0x11, 0x22, 0x22, Cw::UNCHANGED}));

TEST_F(GeneralInstructionTest, SixtyFourBitAndReplacesTheWholeRegister) {
  m.regs.set_q(0x40, 0xFFFFFFFFFFFFFFFF);
  m.regs.set_d(0x50, 0x6000);
  m.memory.store<uint64_t>(0x6000, 0x00FF00FF00FF00FF);
  w(word(W64, AND, 0)).lohi(0x40, 0x50);  // Q[40] &= M64[D[50]]
  run_to_halt();
  EXPECT_EQ(m.regs.q(0x40), 0x00FF00FF00FF00FFu);
  EXPECT_GT(m.cw, 0);
  EXPECT_EQ(m.cw & 1, 1);
}

TEST_F(GeneralInstructionTest, SourceAddressModes) {
  m.regs.set_d(0x50, 0x100);
  m.regs.set_d(0x54, 0x20);
  m.memory.store<uint32_t>(0x6120, 0x11111111);
  m.memory.store<uint32_t>(0x6200, 0x22222222);
  m.memory.store<uint32_t>(0x6300, 0x33333333);
  w(word(W32, MOV, 3)).lohi(0x40, 0x50).d32(0x6000).d32(0x20);  // D[40] <- M32[0x6000 + D[50] + 0x20]
  w(word(W32, MOV, 2)).lohi(0x44, 0xEE).d32(0x6200);            // hi ignored
  w(word(W32, MOV, 4)).lohi(0x48, 0x50).w(0x60);                // M32[D[50] + D[60]]
  w(word(W32, MOV, 9)).lohi(0x40, 0x77).d32(0x6400);            // M32[I32(4)] <- D[lo]
  m.regs.set_d(0x60, 0x6200);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), 0x11111111u);
  EXPECT_EQ(m.regs.d(0x44), 0x22222222u);
  EXPECT_EQ(m.regs.d(0x48), 0x33333333u);
  EXPECT_EQ(m32(0x6400), 0x11111111u);
}

TEST_F(GeneralInstructionTest, ModeFifteenComputesOrPushesAddresses) {
  m.regs.set_d(0x50, 0x100);
  m.regs.set_d(0x60, 0x22);
  w(word(W8, 3, 15)).lohi(0x40, 0x50).d32(0x1000).d32(0x10);  // D[40] <- D[50] + I32 + I32
  w(word(W8, 4, 15)).lohi(0x44, 0x50).w(0x60);                // D[44] <- D[50] + D[60]
  w(word(W16, 2, 15)).d32(0xCAFE0000);                         // push I32(2): 6 bytes
  w(word(W16, 4, 15)).lohi(0x50, 0x60);                        // push D[hi] + D[lo]
  w(word(W32, 0, 15)).w(0);                                    // undefined width: 4-byte no-operation
  w(word(W8, 6, 15)).w(0);                                     // undefined operation: likewise
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), 0x1110u);
  EXPECT_EQ(m.regs.d(0x44), 0x122u);
  EXPECT_EQ(m32(DATA_STACK - 4), 0xCAFE0000u);
  EXPECT_EQ(m32(DATA_STACK - 8), 0x122u);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 8);
}

TEST_F(GeneralInstructionTest, EveryModeAndWidthHasItsTableLength) {
  for (uint32_t low = 0; low < 512; ++low) {
    const uint16_t wd = static_cast<uint16_t>(0x5600 + low);
    m.regs = RegisterFile{};
    m.regs.set_d(reg::DSP, DATA_STACK);
    std::memset(vm(CODE), 0, 32);
    here = CODE;
    w(wd);
    EXPECT_EQ(step() - CODE, general_length(wd)) << std::hex << wd;
  }
}

}  // namespace
}  // namespace orva::test
