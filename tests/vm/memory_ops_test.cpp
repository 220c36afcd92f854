// Loads, stores and stacks: addressing modes, advancing and retreating forms,
// frame-relative access, bank access through SEG1/SEG2, register ranges,
// register pointers, the call stack, the data stack and 64-bit moves.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

class MemoryOpsTest : public VmFixture {
 protected:
  // Makes block 1 a host block of `size` bytes holding 0, 1, 2, ...
  uint8_t* add_host_block(uint32_t size) {
    MemoryBlock& b = m.blocks.entry(1);
    b.data = std::make_unique<uint8_t[]>(size);
    b.size = size;
    for (uint32_t i = 0; i < size; ++i) b.data[i] = static_cast<uint8_t>(i);
    m.blocks.set_count(2);
    return b.data.get();
  }
};

TEST_F(MemoryOpsTest, AdvancingStoreAndRetreatingLoadStepByTheirWidth) {
  m.regs.set_d(0x40, 0x1000 + 0x4000);
  m.regs.set_b(0xE0, 0x5A);
  op(80, 0xE0).w(0x40);  // store B, then D[40] + 1
  run_to_halt();
  EXPECT_EQ(*vm(0x5000), 0x5A);
  EXPECT_EQ(m.regs.d(0x40), 0x5001u);

  here = CODE;
  m.memory.store<uint32_t>(0x6000, 0xCAFEF00D);
  m.regs.set_d(0x40, 0x6004);
  op(85, 0x44).w(0x40);  // D[40] - 4, then load D
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x44), 0xCAFEF00Du);
  EXPECT_EQ(m.regs.d(0x40), 0x6000u);

  here = CODE;
  m.regs.set_d(0x40, 0x6000);
  m.regs.set_w(0x80, 0xBEEF);
  op(113, 0x80).w(0x40).d32(0x10);  // store W at D[40] + 16, then D[40] + 2
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint16_t>(0x6010), 0xBEEF);
  EXPECT_EQ(m.regs.d(0x40), 0x6002u);
}

TEST_F(MemoryOpsTest, FrameRelativeOffsetsAreSignExtended) {
  m.regs.set_d(reg::FP, 0x7000);
  *vm(0x7000 - 4) = 0x77;
  m.regs.set_d(0x50, 0x11111111);
  op(161, 0x50).w(0xFFFC);  // B[50] <- M8[FP - 4]; only one byte changes
  op(118, 0x54).w(0xFFF0);  // D[54] <- FP - 16
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0x11111177u);
  EXPECT_EQ(m.regs.d(0x54), 0x7000u - 16);
}

TEST_F(MemoryOpsTest, NarrowStoresWriteOnlyTheirBytes) {
  m.memory.store<uint32_t>(0x6000, 0xAAAAAAAA);
  m.regs.set_d(0x40, 0x12345678);
  op(165, 0x40).d32(0x6000);  // store W absolute
  run_to_halt();
  EXPECT_EQ(m32(0x6000), 0xAAAA5678u);
}

TEST_F(MemoryOpsTest, BankAccessStaysInsideTheBlock) {
  add_host_block(16);
  m.regs.set_d(reg::SEG1, 1);
  m.regs.set_d(reg::SEG2, 7);  // no such block
  m.regs.set_d(0x40, 12);
  m.regs.set_d(0x44, 13);
  m.regs.set_d(0x60, 0xDEADBEEF);
  op(61, 0x50).w(0x40);           // D[50] <- seg1[12]: bytes 12..15
  op(61, 0x54).w(0x44);           // seg1[13] crosses the end: reads 0
  op(64, 0x58).w(0x40);           // seg2 names no block: reads 0
  op(73, 0x60).w(0x44);           // store across the end: dropped
  op(105, 0x60).w(0x40).d32(-8);  // seg1[4] <- D[60]
  m.regs.set_d(0x54, 0x99999999);
  m.regs.set_d(0x58, 0x99999999);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0x0F0E0D0Cu);
  EXPECT_EQ(m.regs.d(0x54), 0u);
  EXPECT_EQ(m.regs.d(0x58), 0u);
  EXPECT_EQ(m.load_block<uint32_t>(1, 4), 0xDEADBEEFu);
  EXPECT_EQ(m.load_block<uint8_t>(1, 13), 13);
}

TEST_F(MemoryOpsTest, BankAccessToFreedOrEmptyBlocksReadsZeroAndDropsWrites) {
  add_host_block(16);
  m.blocks.entry(1).data.reset();  // freed
  m.blocks.entry(1).size = 0;
  m.regs.set_d(reg::SEG1, 1);
  m.regs.set_d(0x60, 0x12345678);
  m.regs.set_d(0x50, 0x99999999);
  op(157, 0x50).d32(0);  // load seg1[0]
  op(169, 0x60).d32(0);  // store seg1[0]
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0u);

  // SEG1 = 0 is VM memory itself.
  here = CODE;
  m.regs.set_d(reg::SEG1, 0);
  op(169, 0x60).d32(0x6000);
  run_to_halt();
  EXPECT_EQ(m32(0x6000), 0x12345678u);
}

TEST_F(MemoryOpsTest, RegisterRangesSaveAndRestoreThroughTheCallStack) {
  for (uint8_t i = 0; i < 4; ++i) m.regs.set_b(0xE0 + i, static_cast<uint8_t>(0x10 + i));
  op(121, 0xE0).w(0xE3);  // push B[E0..E3]
  op(120, 0xE0).w(0xE3);  // clear them
  const uint32_t restore_at = here;
  op(122, 0xE0).w(0xE3);  // pop them back
  run(CODE, 2);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 4);
  EXPECT_EQ(m32(STACK), 0x13121110u);
  EXPECT_EQ(m.regs.d(0xE0), 0u);
  run(restore_at, 1);
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
  EXPECT_EQ(m.regs.d(0xE0), 0x13121110u);
}

TEST_F(MemoryOpsTest, ClearRangeOfOneByteAndOfAnEmptyRange) {
  m.regs.set_d(0xE0, 0xFFFFFFFF);
  op(120, 0xE1).w(0xE1);  // one byte
  op(120, 0xE3).w(0xE2);  // rs < rd: nothing
  run_to_halt();
  EXPECT_EQ(m.regs.d(0xE0), 0xFFFF00FFu);
}

TEST_F(MemoryOpsTest, CallStackPushesBytesInSixteenBitSlots) {
  m.regs.set_d(0x40, 0x112233F0);
  op(145, 0x40);  // push B as 16
  op(147, 0x40);  // push D
  op(150, 0x44);  // pop D
  op(148, 0x48);  // pop B from 16
  m.regs.set_d(0x48, 0xAAAAAAAA);
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint16_t>(STACK), 0x00F0);
  EXPECT_EQ(m.regs.d(0x44), 0x112233F0u);
  EXPECT_EQ(m.regs.d(0x48), 0xAAAAAAF0u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
}

TEST_F(MemoryOpsTest, RegisterPointersStepAndWrapWithinTheFile) {
  m.regs.set_b(0xF0, 0xFF);  // p
  m.regs.set_b(0xFF, 0x42);
  op(254, 22).lohi(0xF0, 0xE0);  // B[E0] <- [B[F0]]; then B[F0] + 1 wraps to 0
  run_to_halt();
  EXPECT_EQ(m.regs.b(0xE0), 0x42);
  EXPECT_EQ(m.regs.b(0xF0), 0x00);

  here = CODE;
  m.regs.set_b(0xF0, 0x48);
  m.regs.set_d(0x50, 0xCAFEBABE);
  op(254, 27).lohi(0xF0, 0x50);  // B[F0] - 4, then D[B[F0]] <- D[50]
  run_to_halt();
  EXPECT_EQ(m.regs.b(0xF0), 0x44);
  EXPECT_EQ(m.regs.d(0x44), 0xCAFEBABEu);
}

TEST_F(MemoryOpsTest, DataStackCarriesBytesInSixteenBitSlots) {
  m.memory.store<uint16_t>(0x6000, 0x7FAB);
  m.regs.set_d(0x40, 0x6000);
  op(254, 37).w(0x40);          // push M8 at [D[40]] as 16 bits
  const uint32_t pop_at = here;
  op(254, 54).d32(0x6100);      // pop the low byte into M8 at [0x6100]
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 2);
  EXPECT_EQ(m.memory.load<uint16_t>(DATA_STACK - 2), 0x00AB);
  *vm(0x6101) = 0xEE;
  run(pop_at, 1);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK);
  EXPECT_EQ(m.memory.load<uint16_t>(0x6100), 0xEEAB);
}

TEST_F(MemoryOpsTest, DataStackPushLowersDspBeforeFormingItsSource) {
  // A0 through D[DSP] itself: the source address is the lowered DSP.
  m.memory.store<uint32_t>(DATA_STACK - 4, 0x01020304);
  op(254, 47).w(reg::DSP);
  run_to_halt();
  EXPECT_EQ(m32(DATA_STACK - 4), 0x01020304u);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 4);
}

TEST_F(MemoryOpsTest, DataStackImmediatesAndRegisters) {
  op(255, 81).q64(0x1122334455667788);  // 10 bytes
  const uint32_t next = here;
  op(254, 36).d32(0xA1B2C3D4);
  op(254, 102).w(0x40);  // pop D
  op(254, 97).w(0x44);   // push B as 16
  halt();
  m.regs.set_d(0x44, 0x99);
  EXPECT_EQ(step(), next);
  EXPECT_EQ(m.memory.load<uint64_t>(DATA_STACK - 8), 0x1122334455667788u);
  run(next);
  EXPECT_EQ(m.regs.d(0x40), 0xA1B2C3D4u);
  EXPECT_EQ(m.memory.load<uint16_t>(DATA_STACK - 10), 0x0099);
}

TEST_F(MemoryOpsTest, DataStackSixtyFourBitMemoryPushAndPop) {
  m.memory.store<uint64_t>(0x6010, 0x8877665544332211);
  m.regs.set_d(0x40, 0x6000);
  m.regs.set_d(0x44, 0x10);
  op(255, 86).lohi(0x40, 0x44);         // A4: push M64[D[40] + D[44]]
  op(255, 88).w(0x40).d32(0x100);       // A1: pop into M64[D[40] + 0x100]
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint64_t>(0x6100), 0x8877665544332211u);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK);
}

TEST_F(MemoryOpsTest, SixtyFourBitLoadsAndStores) {
  m.regs.set_d(0x40, 0x6000);
  m.regs.set_q(0x50, 0x0102030405060708);
  op(255, 27).lohi(0x40, 0x50);            // store Q[50] at D[40], D[40] + 8
  op(255, 38).lohi(0x40, 0x58).d32(0);     // D[40] - 8, Q[58] <- M64[D[40]]
  op(255, 51).w(0x50).d32(0x6100);         // M64[0x6100] <- Q[50]
  op(255, 45).w(0x50);                     // call-stack push
  op(255, 46).w(0x60);                     // pop
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint64_t>(0x6000), 0x0102030405060708u);
  EXPECT_EQ(m.regs.d(0x40), 0x6000u);
  EXPECT_EQ(m.regs.q(0x58), 0x0102030405060708u);
  EXPECT_EQ(m.memory.load<uint64_t>(0x6100), 0x0102030405060708u);
  EXPECT_EQ(m.regs.q(0x60), 0x0102030405060708u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
}

TEST_F(MemoryOpsTest, ExchangeAndZeroExtendingMoves) {
  m.regs.set_d(0x40, 0x11223344);
  m.regs.set_d(0x44, 0x55667788);
  op(46, 0x40).w(0x44);  // exchange W
  op(51, 0x48).w(0x40);  // D[48] <- B[40]
  op(53, 0x4C).w(0x44);  // W[4C] <- B[44]
  m.regs.set_d(0x4C, 0xFFFFFFFF);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), 0x11227788u);
  EXPECT_EQ(m.regs.d(0x44), 0x55663344u);
  EXPECT_EQ(m.regs.d(0x48), 0x88u);
  EXPECT_EQ(m.regs.d(0x4C), 0xFFFF0044u);
}

}  // namespace
}  // namespace orva::test
