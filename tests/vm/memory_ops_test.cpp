// Loads, stores and stacks: addressing modes, advancing and retreating forms,
// frame-relative access, bank access through SEG1/SEG2, register ranges,
// register pointers, the call stack, the data stack and 64-bit moves.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

// Adds the setup for bank access, where SEG1 or SEG2 holds the index of a block in m.blocks and
// the instruction supplies an offset into it. Index 0 is VM memory, so the helper uses index 1.
class MemoryOpsTest : public VmFixture {
 protected:
  // Makes block 1 a host block of `size` bytes holding 0, 1, 2, ...
  uint8_t* add_host_block(uint32_t size) {
    MemoryBlock& b = m.blocks.entry(1);
    // The block owns the buffer, so the returned pointer is valid only until the block's data is
    // reset or replaced.
    b.data = std::make_unique<uint8_t[]>(size);
    b.size = size;
    // Each byte holds its own offset modulo 256, so a loaded value shows which bytes it came from.
    for (uint32_t i = 0; i < size; ++i) b.data[i] = static_cast<uint8_t>(i);
    m.blocks.set_count(2);
    return b.data.get();
  }
};

TEST_F(MemoryOpsTest, AdvancingStoreAndRetreatingLoadStepByTheirWidth) {
  load(R"(
        st.b re0, [r40]+        ; store B, then D[40] + 1
        halt
)");
  m.regs.set_d(0x40, 0x1000 + 0x4000);
  m.regs.set_b(0xE0, 0x5A);
  run_to_halt();
  EXPECT_EQ(*vm(0x5000), 0x5A);
  EXPECT_EQ(m.regs.d(0x40), 0x5001u);

  load(R"(
        ld.d r44, -[r40]        ; D[40] - 4, then load D
        halt
)");
  m.memory.store<uint32_t>(0x6000, 0xCAFEF00D);
  m.regs.set_d(0x40, 0x6004);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x44), 0xCAFEF00Du);
  EXPECT_EQ(m.regs.d(0x40), 0x6000u);

  load(R"(
        st.w r80, [r40 + 0x10]+ ; store W at D[40] + 16, then D[40] + 2
        halt
)");
  // The displacement takes part in the address only: the store goes to 0x6000 + 0x10 = 0x6010,
  // while D[40] grows by the operand width to 0x6002.
  m.regs.set_d(0x40, 0x6000);
  m.regs.set_w(0x80, 0xBEEF);
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint16_t>(0x6010), 0xBEEF);
  EXPECT_EQ(m.regs.d(0x40), 0x6002u);
}

TEST_F(MemoryOpsTest, FrameRelativeOffsetsAreSignExtended) {
  load(R"(
        ld.b r50, [fp - 4]      ; B[50] <- M8[FP - 4]; only one byte changes
        lea.fp r54, -16         ; D[54] <- FP - 16
        halt
)");
  // The load reads 0x7000 - 4 = 0x6FFC. An offset taken as unsigned would land above FP instead.
  m.regs.set_d(reg::FP, 0x7000);
  *vm(0x7000 - 4) = 0x77;
  m.regs.set_d(0x50, 0x11111111);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0x11111177u);
  EXPECT_EQ(m.regs.d(0x54), 0x7000u - 16);
}

TEST_F(MemoryOpsTest, NarrowStoresWriteOnlyTheirBytes) {
  load(R"(
        st.w r40, [0x6000]
        halt
.org 0x6000
        .dword 0xAAAAAAAA
)");
  m.regs.set_d(0x40, 0x12345678);
  run_to_halt();
  EXPECT_EQ(m32(0x6000), 0xAAAA5678u);
}

TEST_F(MemoryOpsTest, BankAccessStaysInsideTheBlock) {
  load(R"(
        ld.d r50, seg1:[r40]        ; seg1[12]: bytes 12..15
        ld.d r54, seg1:[r44]        ; seg1[13] crosses the end: reads 0
        ld.d r58, seg2:[r40]        ; SEG2 names no block: reads 0
        st.d r60, seg1:[r44]        ; store across the end: dropped
        st.d r60, seg1:[r40 - 8]    ; seg1[4] <- D[60]
        halt
)");
  // The size puts the limit exactly at the end of the first load: 12 + 4 = 16 fits, 13 + 4 = 17
  // does not.
  add_host_block(16);
  m.regs.set_d(reg::SEG1, 1);
  m.regs.set_d(reg::SEG2, 7);  // no such block
  m.regs.set_d(0x40, 12);
  m.regs.set_d(0x44, 13);
  m.regs.set_d(0x60, 0xDEADBEEF);
  // Preset to nonzero, so that a load which reads 0 can be told from one that leaves its register
  // alone.
  m.regs.set_d(0x54, 0x99999999);
  m.regs.set_d(0x58, 0x99999999);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0x0F0E0D0Cu);
  EXPECT_EQ(m.regs.d(0x54), 0u);
  EXPECT_EQ(m.regs.d(0x58), 0u);
  EXPECT_EQ(m.load_block<uint32_t>(1, 4), 0xDEADBEEFu);
  // Offset 13 is inside the block, yet it keeps its value: a store that crosses the end is dropped
  // whole, not cut to the bytes that fit.
  EXPECT_EQ(m.load_block<uint8_t>(1, 13), 13);
}

TEST_F(MemoryOpsTest, BankAccessToFreedOrEmptyBlocksReadsZeroAndDropsWrites) {
  load(R"(
        ld.d r50, seg1:[0]
        st.d r60, seg1:[0]
        halt
)");
  add_host_block(16);
  // The block count stays at 2, so SEG1 = 1 still names an entry, but one without storage.
  m.blocks.entry(1).data.reset();  // freed
  m.blocks.entry(1).size = 0;
  m.regs.set_d(reg::SEG1, 1);
  m.regs.set_d(0x60, 0x12345678);
  m.regs.set_d(0x50, 0x99999999);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x50), 0u);

  // SEG1 = 0 is VM memory itself.
  load(R"(
        st.d r60, seg1:[0x6000]
        halt
)");
  // D[60] still holds 0x12345678 from the first half, so this part relies on load keeping the
  // registers.
  m.regs.set_d(reg::SEG1, 0);
  run_to_halt();
  EXPECT_EQ(m32(0x6000), 0x12345678u);
}

TEST_F(MemoryOpsTest, RegisterRangesSaveAndRestoreThroughTheCallStack) {
  load(R"(
        save re0, re3           ; push B[E0..E3]
        clear re0, re3
restore_at:
        restore re0, re3        ; pop them back
)");
  // Distinct bytes show the order: B[E0] goes to the lowest address, so the four read back as
  // 0x13121110. SP rises by 4, as the call stack grows upward.
  for (uint8_t i = 0; i < 4; ++i) m.regs.set_b(0xE0 + i, static_cast<uint8_t>(0x10 + i));
  run(CODE, 2);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 4);
  EXPECT_EQ(m32(STACK), 0x13121110u);
  EXPECT_EQ(m.regs.d(0xE0), 0u);
  run(at("restore_at"), 1);
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
  EXPECT_EQ(m.regs.d(0xE0), 0x13121110u);
}

TEST_F(MemoryOpsTest, ClearRangeOfOneByteAndOfAnEmptyRange) {
  load(R"(
        clear re1, re1          ; one byte
        clear re3, re2          ; rs < rd: nothing
        halt
)");
  // Both ends belong to the range, so its size is rs - rd + 1: E1 to E1 is one byte, E3 to E2 is
  // none.
  m.regs.set_d(0xE0, 0xFFFFFFFF);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0xE0), 0xFFFF00FFu);
}

TEST_F(MemoryOpsTest, CallStackPushesBytesInSixteenBitSlots) {
  load(R"(
        push.b r40              ; B as 16 bits
        push.d r40
        pop.d r44
        pop.b r48               ; B from 16 bits
        halt
)");
  m.regs.set_d(0x40, 0x112233F0);
  m.regs.set_d(0x48, 0xAAAAAAAA);
  run_to_halt();
  // A pop moves SP without erasing the slot, so the pushed byte can still be read after the run.
  // It is zero-extended: 0xF0 becomes 0x00F0, not 0xFFF0.
  EXPECT_EQ(m.memory.load<uint16_t>(STACK), 0x00F0);
  EXPECT_EQ(m.regs.d(0x44), 0x112233F0u);
  EXPECT_EQ(m.regs.d(0x48), 0xAAAAAAF0u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
}

TEST_F(MemoryOpsTest, RegisterPointersStepAndWrapWithinTheFile) {
  load(R"(
        ld.b re0, [[rf0]]+      ; B[E0] <- B[B[F0]]; then B[F0] + 1 wraps to 0
        halt
)");
  // The pointer is a single byte register, so its step is taken modulo 256: 0xFF + 1 = 0x00. The
  // load uses the value from before the step.
  m.regs.set_b(0xF0, 0xFF);  // the pointer
  m.regs.set_b(0xFF, 0x42);
  run_to_halt();
  EXPECT_EQ(m.regs.b(0xE0), 0x42);
  EXPECT_EQ(m.regs.b(0xF0), 0x00);

  load(R"(
        st.d r50, -[[rf0]]      ; B[F0] - 4, then D[B[F0]] <- D[50]
        halt
)");
  m.regs.set_b(0xF0, 0x48);
  m.regs.set_d(0x50, 0xCAFEBABE);
  run_to_halt();
  EXPECT_EQ(m.regs.b(0xF0), 0x44);
  EXPECT_EQ(m.regs.d(0x44), 0xCAFEBABEu);
}

TEST_F(MemoryOpsTest, DataStackCarriesBytesInSixteenBitSlots) {
  load(R"(
        dpush.b [r40]           ; M8 at D[40], pushed as 16 bits
pop_at: dpop.b [0x6100]         ; the low byte popped into M8 at 0x6100
.org 0x6000
        .word 0x7FAB
)");
  // The byte at 0x6000 is 0xAB with 0x7F beside it; the slot must read 0x00AB, without the
  // neighbour. This stack grows downward, unlike the call stack.
  m.regs.set_d(0x40, 0x6000);
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 2);
  EXPECT_EQ(m.memory.load<uint16_t>(DATA_STACK - 2), 0x00AB);
  *vm(0x6101) = 0xEE;
  run(at("pop_at"), 1);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK);
  EXPECT_EQ(m.memory.load<uint16_t>(0x6100), 0xEEAB);
}

TEST_F(MemoryOpsTest, DataStackPushLowersDspBeforeFormingItsSource) {
  // Through D[DSP] itself: the source address is the lowered DSP.
  load(R"(
        dpush.d [dsp]
        halt
)");
  // The value lies where DSP points once the push has lowered it, so the dword is copied onto
  // itself. With a source formed from the old DSP, the slot would receive what lies at DATA_STACK.
  m.memory.store<uint32_t>(DATA_STACK - 4, 0x01020304);
  run_to_halt();
  EXPECT_EQ(m32(DATA_STACK - 4), 0x01020304u);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 4);
}

// A pop into a register writes the register before DSP rises, so a pop into
// DSP's own bytes sees the popped value raised by the slot size.
struct PopIntoDspCase {
  const char* source;
  uint32_t dsp;  // DSP after the run (DSP starts at DATA_STACK)
  friend void PrintTo(const PopIntoDspCase& c, std::ostream* os) { print_source_case(c, os); }
};

class PopIntoDspTest : public VmFixture, public ::testing::WithParamInterface<PopIntoDspCase> {};

TEST_P(PopIntoDspTest, WritesTheRegisterBeforeRaisingDsp) {
  // The sources end in a comment, so halt has to start on a new line or it would become part of
  // that comment.
  load(std::string(GetParam().source) + "\n        halt\n");
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::DSP), GetParam().dsp);
}

// dpush.d dsp has to push the already lowered DSP: DATA_STACK - 4 is popped and then raised by 4.
// The narrow pops replace only the low bytes of the lowered DSP: the word 0x1234 makes it 0x21234
// and the byte 0x34 makes it 0x2FF34, each then raised by 2.
INSTANTIATE_TEST_SUITE_P(DataStack, PopIntoDspTest,
                         ::testing::Values(
                             // Pushing DSP and popping it back restores it.
                             PopIntoDspCase{"dpush.d dsp\n dpop.d dsp ; push and pop DSP", DATA_STACK},
                             PopIntoDspCase{"dpush.d 0x12340\n dpop.d dsp ; pop a value into DSP", 0x12344},
                             // 16-bit slot: the low half of DSP receives the value, then DSP + 2.
                             PopIntoDspCase{"dpush.w 0x1234\n dpop.w dsp ; pop into W of DSP", 0x21236},
                             // A byte pop writes only the low byte of DSP.
                             PopIntoDspCase{"dpush.w 0x0034\n dpop.b dsp ; pop into B of DSP", 0x2FF36}),
                         SourceName{});

TEST_F(MemoryOpsTest, DataStackImmediatesAndRegisters) {
  load(R"(
        dpush.q 0x1122334455667788  ; 10 bytes
next:   dpush.d 0xA1B2C3D4
        dpop.d r40
        dpush.b r44                 ; B as 16 bits
        halt
)");
  m.regs.set_d(0x44, 0x99);
  EXPECT_EQ(step(), CODE + 10);
  EXPECT_EQ(m.memory.load<uint64_t>(DATA_STACK - 8), 0x1122334455667788u);
  run(at("next"));
  EXPECT_EQ(m.regs.d(0x40), 0xA1B2C3D4u);
  // dpush.d and dpop.d cancel out, so the byte's slot lies right below the 8-byte value, 8 + 2 =
  // 10 under the start.
  EXPECT_EQ(m.memory.load<uint16_t>(DATA_STACK - 10), 0x0099);
}

TEST_F(MemoryOpsTest, DataStackSixtyFourBitMemoryPushAndPop) {
  load(R"(
        dpush.q [r40 + r44]
        dpop.q [r40 + 0x100]
        halt
.org 0x6010
        .qword 0x8877665544332211
)");
  m.regs.set_d(0x40, 0x6000);
  m.regs.set_d(0x44, 0x10);
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint64_t>(0x6100), 0x8877665544332211u);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK);
}

TEST_F(MemoryOpsTest, SixtyFourBitLoadsAndStores) {
  load(R"(
        st.q r50, [r40]+        ; store Q[50] at D[40], then D[40] + 8
        ld.q r58, -[r40 + 0]    ; D[40] - 8, then Q[58] <- M64[D[40]]
        st.q r50, [0x6100]
        push.q r50              ; the call stack
        pop.q r60
        halt
)");
  m.regs.set_d(0x40, 0x6000);
  m.regs.set_q(0x50, 0x0102030405060708);
  run_to_halt();
  EXPECT_EQ(m.memory.load<uint64_t>(0x6000), 0x0102030405060708u);
  // The store's advance by 8 and the load's retreat by 8 cancel out, so the load reads the address
  // that the store wrote.
  EXPECT_EQ(m.regs.d(0x40), 0x6000u);
  EXPECT_EQ(m.regs.q(0x58), 0x0102030405060708u);
  EXPECT_EQ(m.memory.load<uint64_t>(0x6100), 0x0102030405060708u);
  EXPECT_EQ(m.regs.q(0x60), 0x0102030405060708u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
}

TEST_F(MemoryOpsTest, ExchangeAndZeroExtendingMoves) {
  load(R"(
        xchg.w r40, r44
        movzx.bd r48, r40       ; D[48] <- B[40]
        movzx.bw r4c, r44       ; W[4C] <- B[44]
        halt
)");
  m.regs.set_d(0x40, 0x11223344);
  m.regs.set_d(0x44, 0x55667788);
  m.regs.set_d(0x4C, 0xFFFFFFFF);
  run_to_halt();
  // The moves run after the exchange and see the swapped low bytes: B[40] is 0x88 and B[44] is
  // 0x44. movzx.bw writes 16 bits only, so the upper half of D[4C] keeps its ones.
  EXPECT_EQ(m.regs.d(0x40), 0x11227788u);
  EXPECT_EQ(m.regs.d(0x44), 0x55663344u);
  EXPECT_EQ(m.regs.d(0x48), 0x88u);
  EXPECT_EQ(m.regs.d(0x4C), 0xFFFF0044u);
}

}  // namespace
}  // namespace orva::test
