// Control flow and machine control: short branches, jumps, calls and returns
// on both stacks, frames, indexed and key tables, opcode 251 by mode and image
// version, the condition byte, HALT and QUIT, and the host-facing
// instructions (presentation hold, trap message, debug log, checksum,
// service call).
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

class ControlFlowTest : public VmFixture {};

struct BranchCase {
  uint8_t opcode, low;
  int32_t cw;
  int64_t expected_offset;  // from the branch's own address
};
class ShortBranchTest : public VmFixture, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(ShortBranchTest, TargetIsPcPlusTwoPlusTwiceTheNineBitDisplacement) {
  const BranchCase& t = GetParam();
  constexpr uint32_t AT = 0x8000;
  m.cw = t.cw;
  here = AT;
  op(t.opcode, t.low);
  run(AT, 1);
  EXPECT_EQ(m.regs.d(reg::PC), static_cast<uint32_t>(AT + t.expected_offset));
}

INSTANTIATE_TEST_SUITE_P(Table, ShortBranchTest,
                         ::testing::Values(BranchCase{232, 0, 0, 2}, BranchCase{232, 5, 0, 12}, BranchCase{232, 5, 1, 2},
                                           BranchCase{233, 0xFF, 0, 0}, BranchCase{249, 0x00, 7, 2 - 512},
                                           BranchCase{248, 0xFF, 0, 2 + 510}, BranchCase{234, 1, 5, 4},
                                           BranchCase{236, 1, -1, 4}, BranchCase{236, 1, 0, 2},
                                           BranchCase{238, 1, 0, 4}, BranchCase{238, 1, 1, 2},
                                           BranchCase{240, 1, 1, 4}, BranchCase{240, 1, 0, 2},
                                           BranchCase{242, 1, 0, 4}, BranchCase{242, 1, -5, 2},
                                           BranchCase{244, 1, 2, 4}, BranchCase{244, 1, 3, 2},
                                           BranchCase{247, 0xFE, 3, -2}, BranchCase{247, 0xFE, 2, 2}));

TEST_F(ControlFlowTest, BackwardBranchOnItselfLoopsUntilTheBudgetEnds) {
  m.cw = 0;
  op(233, 0xFF);
  const ExecResult r = run(CODE, 1000);
  EXPECT_EQ(r.status, ExecStatus::BudgetExhausted);
  EXPECT_EQ(r.instructions, 1000u);
  EXPECT_EQ(m.regs.d(reg::PC), CODE);
}

TEST_F(ControlFlowTest, CallsPushTheAddressAfterThemAndReturnsPopIt) {
  // main: call f (251/0); halt.   f: enter 8; leave; ret1.b rE0
  const uint32_t f = 0x2000;
  op(251, 0).d32(f);
  halt();
  here = f;
  op(254, 4).w(8);
  op(254, 5);
  op(130, 0xE0);
  m.regs.set_d(0xE0, 0xAAAAAAAA);
  m.cw = -1;
  run(CODE, 2);  // call, enter
  EXPECT_EQ(m32(STACK), CODE + 6);
  EXPECT_EQ(m32(STACK + 4), STACK);            // saved FP
  EXPECT_EQ(m.regs.d(reg::FP), STACK + 8);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 8 + 8);
  const ExecResult r = run(m.regs.d(reg::PC));
  EXPECT_EQ(r.status, ExecStatus::Halted);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 6);  // HALT's own address
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
  EXPECT_EQ(m.regs.d(reg::FP), STACK);
  EXPECT_EQ(m.regs.d(0xE0), 0xAAAAAA01u);
  EXPECT_GT(m.cw, 0);
  EXPECT_EQ(m.cw & 1, 1);
}

TEST_F(ControlFlowTest, ComputedAndIndirectCalls) {
  m.regs.set_d(0x40, 0x100);
  m.memory.store<uint32_t>(0x6100, 0x3200);
  m.memory.store<uint32_t>(0x6200, 0x3100);
  op(182, 0x40).d32(0x2F00);  // call 0x2F00 + D[40] = 0x3000
  here = 0x3000;
  op(183, 0x40).d32(0x6000);  // call M32[D[40] + 0x6000] = 0x3200
  here = 0x3200;
  op(252).d32(0x6200);        // call M32[0x6200] = 0x3100
  here = 0x3100;
  op(253);                    // return to 0x3206
  run(CODE, 4);
  EXPECT_EQ(m.regs.d(reg::PC), 0x3206u);
  EXPECT_EQ(m32(STACK), CODE + 6);
  EXPECT_EQ(m32(STACK + 4), 0x3006u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 8);
}

TEST_F(ControlFlowTest, DataStackCallsAndReturn) {
  op(254, 103).d32(0x3000);  // push PC + 6 on the data stack, jump
  here = 0x3000;
  m.regs.set_d(0x40, 0x100);
  op(254, 105).w(0x40).d32(0x3F00);  // push PC + 8, jump to 0x3F00 + D[40]
  here = 0x4000;
  op(254, 107);  // return to 0x3008
  run(CODE, 3);
  EXPECT_EQ(m.regs.d(reg::PC), 0x3008u);
  EXPECT_EQ(m32(DATA_STACK - 4), CODE + 6);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 4);
}

TEST_F(ControlFlowTest, IndexedTableClampsToTheDefault) {
  constexpr uint32_t T = 0x6000;
  m.memory.store<uint32_t>(T, 3);
  for (uint32_t i = 0; i < 4; ++i) m.memory.store<uint32_t>(T + 4 + 4 * i, 0x7000 + i * 0x100);
  struct {
    uint8_t opcode;
    uint32_t value, target;
  } cases[] = {{178, 7, 0x7300}, {178, 2, 0x7200}, {178, 0xFFFFFFFF, 0x7300}, {176, 0xFFFFFF00, 0x7000},
               {177, 0xFFFF0001, 0x7100}};
  for (const auto& c : cases) {
    here = CODE;
    m.regs.set_d(0x40, c.value);
    op(c.opcode, 0x40).d32(T);
    run(CODE, 1);
    EXPECT_EQ(m.regs.d(reg::PC), c.target) << int{c.opcode} << " " << c.value;
  }
  here = CODE;
  m.regs.set_d(0x40, 1);
  op(255, 55).w(0x40).d32(T);
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x7100u);
}

TEST_F(ControlFlowTest, KeyTableMatchesKeysOrTakesTheDefault) {
  constexpr uint32_t T = 0x6000;
  const uint32_t table[] = {2, 0xFFFFFFFF, 0x7100, 9, 0x7200, 0x7F00};
  std::memcpy(vm(T), table, sizeof table);
  struct {
    uint8_t opcode;
    uint32_t value, target;
  } cases[] = {{181, 9, 0x7200}, {181, 0xFFFFFFFF, 0x7100}, {181, 3, 0x7F00}, {179, 0xFFFFFF09, 0x7200},
               {180, 0x0000FFFF, 0x7F00}};
  for (const auto& c : cases) {
    here = CODE;
    m.regs.set_d(0x40, c.value);
    op(c.opcode, 0x40).d32(T);
    run(CODE, 1);
    EXPECT_EQ(m.regs.d(reg::PC), c.target) << int{c.opcode} << " " << c.value;
  }
  here = CODE;
  m.regs.set_d(0x40, 9);
  op(255, 56).w(0x40).d32(T);
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x7200u);
}

TEST_F(ControlFlowTest, Opcode251ModesDependOnTheImageVersion) {
  m.memory.store<uint32_t>(0x6000, 0x7000);
  m.regs.set_d(0x40, 0x6000);
  m.cw = 1;  // not zero
  op(251, 9).d32(0x5000);
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x5000u);  // jump on not-zero
  EXPECT_EQ(m.regs.d(reg::SP), STACK);

  *vm(VERSION_MAJOR_ADDRESS) = 0x82;  // version 2 (bit 7 ignored): every mode is a call
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x5000u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 4);
  EXPECT_EQ(m32(STACK), CODE + 6);

  *vm(VERSION_MAJOR_ADDRESS) = 3;
  struct {
    uint8_t mode;
    uint32_t target;
  } jumps[] = {{2, 0x7000}, {8, CODE + 6}, {7, CODE + 6}, {16, CODE + 6}};
  for (const auto& j : jumps) {
    here = CODE;
    op(251, j.mode).w(0x40).w(0);
    run(CODE, 1);
    EXPECT_EQ(m.regs.d(reg::PC), j.target) << int{j.mode};
  }
  here = CODE;
  m.regs.set_d(0x44, 0x10);
  m.memory.store<uint32_t>(0x6010, 0x7400);
  op(251, 6).lohi(0x40, 0x44).w(0);  // M32[D[40] + D[44]]
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x7400u);
  here = CODE;
  op(251, 5).w(0x44).d32(0x5000).d32(0x1000);  // M32[0x5000 + D[44] + 0x1000]
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x7400u);
}

TEST_F(ControlFlowTest, ConditionByteRoundTrips) {
  for (int32_t cw : {0, 1, 2, 3, -1, -2, INT32_MIN, 0x7FFFFFFF}) {
    for (bool sm : {false, true}) {
      here = CODE;
      m.cw = cw;
      m.signed_mode = sm;
      op(125, 0xE0);
      op(254, 6);           // change both in between
      op(225, 0x00).w(0);   // cmp.b: CW <- 0
      op(126, 0xE0);
      run_to_halt();
      EXPECT_EQ(m.cw == 0, cw == 0) << cw;
      EXPECT_EQ(m.cw < 0, cw < 0) << cw;
      EXPECT_EQ(m.cw & 1, cw & 1) << cw;
      EXPECT_EQ(m.signed_mode, sm);
    }
  }
}

TEST_F(ControlFlowTest, HaltReturnsTheResultWordAndStaysOnItsAddress) {
  m.regs.set_w(reg::RUN_RESULT, 0xFFFF);
  op(0).op(1).op(2);
  const ExecResult r = run_to_halt();
  EXPECT_EQ(r.result, 0xFFFF);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 6);
  EXPECT_EQ(r.instructions, 4u);
  m.regs.set_d(reg::PC, CODE);
  EXPECT_EQ(vm_execute(m), 0xFFFF);
}

TEST_F(ControlFlowTest, QuitRequestsTheEndAndHalts) {
  m.regs.set_w(reg::RUN_RESULT, 0x1234);
  op(254, 2);
  const ExecResult r = run();
  EXPECT_EQ(r.status, ExecStatus::Quit);
  EXPECT_EQ(r.result, 0x1234);
  EXPECT_EQ(host.quit_requests, 1);
  EXPECT_EQ(m.regs.d(reg::PC), CODE);
}

TEST_F(ControlFlowTest, ProgramCanReadItsOwnAddress) {
  op(0);
  op(50, 0x40).w(reg::PC);  // D[40] <- D[0C]
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), CODE + 2);
}

TEST_F(ControlFlowTest, PresentationHoldAndTrapMessage) {
  op(123, 0xFE).op(123, 0xFF).op(123, 0x12);
  run_to_halt();
  EXPECT_EQ(host.hold_changes, (std::vector<bool>{true, false}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "InvOpcode: 0x7B12 @ 0x00001004");
}

TEST_F(ControlFlowTest, ChecksumOfAbc) {
  std::memcpy(vm(0x6000), "abc", 3);
  m.regs.set_d(reg::CHECKSUM_START, 0x6000);
  m.regs.set_d(reg::CHECKSUM_LENGTH, 3);
  op(124, 1);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x2ABu);
}

TEST_F(ControlFlowTest, ChecksumAndLogStayInsideTheirBlock) {
  MemoryBlock& b = m.blocks.entry(1);
  b.data = std::make_unique<uint8_t[]>(4);
  b.size = 4;
  std::memcpy(b.data.get(), "abcd", 4);  // no terminator inside the block
  m.blocks.set_count(2);
  m.regs.set_d(reg::SEG1, 1);
  m.regs.set_d(reg::CHECKSUM_START, 1);
  m.regs.set_d(reg::CHECKSUM_LENGTH, 1000);  // only "bcd" lies inside
  op(124, 1);
  op(186, 0).w(1);  // B[00] = SEG0 <- 1
  op(124, 0);
  m.regs.set_d(reg::P1, 2);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), ((0x62u * 2 + 0x63) * 2 + 0x64));
  EXPECT_EQ(host.log_lines, (std::vector<std::string>{"cd"}));
}

TEST_F(ControlFlowTest, DebugLogWritesTheTerminatedText) {
  std::memcpy(vm(0x6000), "hello\0world", 12);
  m.regs.set_d(reg::P1, 0x6000);
  op(124, 0).op(124, 7);  // other low bytes do nothing
  run_to_halt();
  EXPECT_EQ(host.log_lines, (std::vector<std::string>{"hello"}));
}

TEST_F(ControlFlowTest, ServiceCallReachesTheHostWithItsNumber) {
  host.on_service = [](Machine& mm, uint8_t n) { mm.regs.set_d(0x40, n * 2u); };
  op(0);
  op(250, 36);
  run_to_halt();
  ASSERT_EQ(host.service_calls.size(), 1u);
  EXPECT_EQ(host.service_calls[0].number, 36);
  EXPECT_EQ(host.service_calls[0].pc, CODE + 2);
  EXPECT_EQ(m.regs.d(0x40), 72u);
}

TEST_F(ControlFlowTest, ReservedSubOperationsAreOneWordNoOperations) {
  for (uint8_t sub : {0, 1, 8, 15, 108, 111, 150, 169, 215, 242, 255}) {
    here = CODE;
    op(254, sub);
    EXPECT_EQ(step(), CODE + 2) << int{sub};
  }
  for (uint8_t sub : {75, 80, 117, 255}) {
    here = CODE;
    op(255, sub);
    EXPECT_EQ(step(), CODE + 2) << int{sub};
  }
}

}  // namespace
}  // namespace orva::test
