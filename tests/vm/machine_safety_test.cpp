// The image is untrusted: addresses at the top of the 32-bit space, register
// offsets up to 0xFFFF, register ranges that wrap, and instructions that run
// past the end of the address space must stay inside memory the runtime owns
// and must not trap. These run under AddressSanitizer and UBSan in CI.
#include <cstdint>

#include <gtest/gtest.h>

#include "vm/general_form.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

class MachineSafetyTest : public VmFixture {};

TEST_F(MachineSafetyTest, AccessesNearTheTopOfTheAddressSpace) {
  m.regs.set_d(0x40, 0xFFFFFFFE);
  m.regs.set_q(0x50, 0x1122334455667788);
  op(70, 0x50).w(0x40);                           // M32 at 0xFFFFFFFE
  op(58, 0x54).w(0x40);                           // and back
  op(255, 33).lohi(0x40, 0x50).d32(1);            // M64 at 0xFFFFFFFF
  op(255, 92).w(0x40).d32(0);                     // A0 increment M64 at 0xFFFFFFFE
  w(general_opcode_word(3, 1, 12)).lohi(0x40, 0).d32(1).d32(0).q64(5);  // add M64 at 0xFFFFFFFF
  op(254, 120 + 1).w(0x40).d32(1);                // float push from 0xFFFFFFFF
  m.regs.set_d(reg::SP, 0xFFFFFFFE);
  op(147, 0x50);                                  // call-stack push across the end
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x54), 0x55667788u);
}

TEST_F(MachineSafetyTest, RegisterOffsetsUpToFFFF) {
  m.regs.set_d(0x40, 0x6000);
  op(58, 0xFF).w(0xFFFF);                 // D[FF] <- M32[D[FFFF]]
  op(55, 0xFF).w(0xFFFF);                 // counters B[FFFF..]
  op(54, 0x80).w(0xFFFF);
  op(254, 99).w(0xFFFF);                  // push D[FFFF]
  op(254, 229).w(0xFFFF);                 // pop a double into Q[FFFF]
  op(255, 60).w(0xFFFF).q64(~uint64_t{0});
  op(255, 0).lohi(0xFF, 0xFF);
  w(general_opcode_word(3, 0, 13)).lohi(0x40, 0x40).w(0xFFFF);  // M64 <- Q[FFFF]
  op(251, 2).w(0xFFFF).w(0);               // jump through D[FFFF]: lands somewhere in VM memory
  const ExecResult r = run(CODE, 200);
  EXPECT_NE(r.status, ExecStatus::Quit);
}

TEST_F(MachineSafetyTest, RegisterRangesWithRsBelowRdWrapInVmMemory) {
  // rd = 0xFF, rs = 0: n = (0 - 255 + 1) mod 65536 = 65282 bytes, from the
  // padded register file to SP near the top of the address space.
  m.regs.set_d(reg::SP, 0xFFFFFF00);
  op(121, 0xFF).w(0x0000);
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::SP), 0xFFFFFF00u + 65282u);
  here = CODE;
  op(122, 0xFF).w(0x0000);
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::SP), 0xFFFFFF00u);
  here = CODE;
  op(120, 0x10).w(0xFFFF);  // clear up to 0xFFFF
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(0x10), 0u);
}

TEST_F(MachineSafetyTest, InstructionsRunningPastTheEndOfTheAddressSpace) {
  // A 20-byte general instruction whose last bytes lie beyond 0xFFFFFFFF.
  here = 0xFFFFFFF8;
  w(general_opcode_word(3, 1, 12));
  const ExecResult r = run(0xFFFFFFF8, 3);
  EXPECT_EQ(r.status, ExecStatus::BudgetExhausted);
}

TEST_F(MachineSafetyTest, DivisionByZeroAndMinByMinusOneAtEveryWidth) {
  struct {
    uint8_t opcode;
    uint64_t dividend, divisor, expected;
  } cases[] = {
      {24, 0x80, 0xFF, 0x80}, {25, 0x8000, 0xFFFF, 0x8000}, {26, 0x80000000, 0xFFFFFFFF, 0x80000000},
      {27, 0x80, 0xFF, 0}, {28, 0x8000, 0xFFFF, 0}, {29, 0x80000000, 0xFFFFFFFF, 0},
      {24, 0x7F, 0, 0}, {25, 0x7FFF, 0, 0}, {26, 0x7FFFFFFF, 0, 0},
      {27, 0x7F, 0, 0x7F}, {28, 0x7FFF, 0, 0x7FFF}, {29, 0x7FFFFFFF, 0, 0x7FFFFFFF},
  };
  for (bool sm : {true, false}) {
    for (const auto& t : cases) {
      if (!sm && t.divisor != 0) continue;  // MIN / -1 is a signed case
      here = CODE;
      m.signed_mode = sm;
      m.regs.set_d(0x40, static_cast<uint32_t>(t.dividend));
      m.regs.set_d(0x44, static_cast<uint32_t>(t.divisor));
      op(t.opcode, 0x40).w(0x44);
      run_to_halt();
      const unsigned width = 1u << ((t.opcode - 24) % 3);
      const uint32_t mask = width == 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1;
      EXPECT_EQ(m.regs.d(0x40) & mask, t.expected) << int{t.opcode} << " sm " << sm;
    }
  }
  struct {
    uint8_t sub;
    uint64_t dividend, divisor, expected;
  } wide[] = {{7, uint64_t{1} << 63, ~uint64_t{0}, uint64_t{1} << 63}, {8, uint64_t{1} << 63, ~uint64_t{0}, 0},
              {7, 9, 0, 0}, {8, 9, 0, 9}};
  for (const auto& t : wide) {
    here = CODE;
    m.signed_mode = true;
    m.regs.set_q(0x40, t.dividend);
    m.regs.set_q(0x50, t.divisor);
    op(255, t.sub).lohi(0x50, 0x40);
    op(255, static_cast<uint8_t>(t.sub + 61)).w(0x60).q64(t.divisor);  // the immediate forms (68, 69)
    m.regs.set_q(0x60, t.dividend);
    run_to_halt();
    EXPECT_EQ(m.regs.q(0x40), t.expected) << int{t.sub};
    EXPECT_EQ(m.regs.q(0x60), t.expected) << int{t.sub};
  }
}

TEST_F(MachineSafetyTest, IndirectTargetsAnywhereStayInsideVmMemory) {
  m.memory.store<uint32_t>(0x6000, 0xFFFFFFFF);  // a table with a huge count
  m.regs.set_d(0x40, 0xFFFFFFF0);
  op(178, 0x40).d32(0x6000);  // index clamps to n: target read at 0x6000 + 4 + 4 * 0xFFFFFFF0 (wraps)
  run(CODE, 1);
  m.regs.set_d(reg::SP, 0);
  here = CODE;
  op(253);  // return with an empty stack: pops from 0xFFFFFFFC
  run(CODE, 1);
  SUCCEED();
}

}  // namespace
}  // namespace orva::test
