// The image is untrusted: addresses at the top of the 32-bit space, register
// offsets up to 0xFFFF, register ranges that wrap, and instructions that run
// past the end of the address space must stay inside memory the runtime owns
// and must not trap. These run under AddressSanitizer and UBSan in CI.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

class MachineSafetyTest : public VmFixture {};

TEST_F(MachineSafetyTest, AccessesNearTheTopOfTheAddressSpace) {
  load(R"(
        st.d r50, [r40]                 ; M32 at 0xFFFFFFFE
        ld.d r54, [r40]                 ; and back
        st.q r50, [r40 + 1]             ; M64 at 0xFFFFFFFF
        inc.q [r40]                     ; M64 at 0xFFFFFFFE
        add.q [1 + r40 + 0], 5          ; M64 at 0xFFFFFFFF
        fpush [r40 + 1]                 ; from 0xFFFFFFFF
        push.d r50                      ; call-stack push across the end
        halt
)");
  m.regs.set_d(0x40, 0xFFFFFFFE);
  m.regs.set_q(0x50, 0x1122334455667788);
  m.regs.set_d(reg::SP, 0xFFFFFFFE);
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x54), 0x55667788u);
}

TEST_F(MachineSafetyTest, RegisterOffsetsUpToFFFF) {
  load(R"(
        ld.d rff, [rffff]               ; D[FF] <- M32[D[FFFF]]
        bitcount.b rff, rffff           ; counters B[FFFF..]
        bitcount.w r80, rffff
        dpush.d rffff
        gpop rffff                      ; a double into Q[FFFF]
        li.q rffff, 0xFFFFFFFFFFFFFFFF
        shl.q rff, rff
        mov.q [r40 + r40], rffff        ; M64 <- Q[FFFF]
        jmp [rffff]                     ; lands somewhere in VM memory
)");
  m.regs.set_d(0x40, 0x6000);
  const ExecResult r = run(CODE, 200);
  EXPECT_NE(r.status, ExecStatus::Quit);
}

TEST_F(MachineSafetyTest, RegisterRangesWithRsBelowRdWrapInVmMemory) {
  // rd = 0xFF, rs = 0: n = (0 - 255 + 1) mod 65536 = 65282 bytes, from the
  // padded register file to SP near the top of the address space. The push
  // wraps to address 0 and overwrites VM memory up to 0xFE02, so the
  // instructions that follow it lie above that.
  load(R"(
save_at:    save rff, r00
.org 0xFF00
restore_at: restore rff, r00
clear_at:   clear r10, rffff            ; up to 0xFFFF
)");
  m.regs.set_d(reg::SP, 0xFFFFFF00);
  run(at("save_at"), 1);
  EXPECT_EQ(m.regs.d(reg::SP), 0xFFFFFF00u + 65282u);
  run(at("restore_at"), 1);
  EXPECT_EQ(m.regs.d(reg::SP), 0xFFFFFF00u);
  run(at("clear_at"), 1);
  EXPECT_EQ(m.regs.d(0x10), 0u);
}

TEST_F(MachineSafetyTest, InstructionsRunningPastTheEndOfTheAddressSpace) {
  // A 20-byte general instruction whose last bytes lie beyond 0xFFFFFFFF. An
  // image cannot reach that address, so the instruction is assembled in the
  // image and its bytes copied there.
  load(R"(
wide:   add.q [0 + r00 + 0], 0
wide_end:
)");
  ASSERT_EQ(at("wide_end") - at("wide"), 20u);
  std::memcpy(vm(0xFFFFFFF8), vm(at("wide")), 20);
  const ExecResult r = run(0xFFFFFFF8, 3);
  EXPECT_EQ(r.status, ExecStatus::BudgetExhausted);
}

TEST_F(MachineSafetyTest, DivisionByZeroAndMinByMinusOneAtEveryWidth) {
  struct {
    const char* source;  // D[40] / D[44]
    unsigned bytes;
    uint64_t dividend, divisor, expected;
  } cases[] = {
      {"div.b r40, r44", 1, 0x80, 0xFF, 0x80},
      {"div.w r40, r44", 2, 0x8000, 0xFFFF, 0x8000},
      {"div.d r40, r44", 4, 0x80000000, 0xFFFFFFFF, 0x80000000},
      {"rem.b r40, r44", 1, 0x80, 0xFF, 0},
      {"rem.w r40, r44", 2, 0x8000, 0xFFFF, 0},
      {"rem.d r40, r44", 4, 0x80000000, 0xFFFFFFFF, 0},
      {"div.b r40, r44", 1, 0x7F, 0, 0},
      {"div.w r40, r44", 2, 0x7FFF, 0, 0},
      {"div.d r40, r44", 4, 0x7FFFFFFF, 0, 0},
      {"rem.b r40, r44", 1, 0x7F, 0, 0x7F},
      {"rem.w r40, r44", 2, 0x7FFF, 0, 0x7FFF},
      {"rem.d r40, r44", 4, 0x7FFFFFFF, 0, 0x7FFFFFFF},
  };
  for (bool sm : {true, false}) {
    for (const auto& t : cases) {
      if (!sm && t.divisor != 0) continue;  // MIN / -1 is a signed case
      load(std::string(t.source) + "\nhalt");
      m.signed_mode = sm;
      m.regs.set_d(0x40, static_cast<uint32_t>(t.dividend));
      m.regs.set_d(0x44, static_cast<uint32_t>(t.divisor));
      run_to_halt();
      const uint32_t mask = t.bytes == 4 ? 0xFFFFFFFF : (1u << (8 * t.bytes)) - 1;
      EXPECT_EQ(m.regs.d(0x40) & mask, t.expected) << t.source << " sm " << sm;
    }
  }
  // The register form on Q[40] / Q[50] and the immediate form on Q[60].
  struct {
    const char* source;
    uint64_t dividend, divisor, expected;
  } wide[] = {{"div.q r40, r50\ndiv.q r60, 0xFFFFFFFFFFFFFFFF", uint64_t{1} << 63, ~uint64_t{0}, uint64_t{1} << 63},
              {"rem.q r40, r50\nrem.q r60, 0xFFFFFFFFFFFFFFFF", uint64_t{1} << 63, ~uint64_t{0}, 0},
              {"div.q r40, r50\ndiv.q r60, 0", 9, 0, 0},
              {"rem.q r40, r50\nrem.q r60, 0", 9, 0, 9}};
  for (const auto& t : wide) {
    load(std::string(t.source) + "\nhalt");
    m.signed_mode = true;
    m.regs.set_q(0x40, t.dividend);
    m.regs.set_q(0x50, t.divisor);
    m.regs.set_q(0x60, t.dividend);
    run_to_halt();
    EXPECT_EQ(m.regs.q(0x40), t.expected) << t.source;
    EXPECT_EQ(m.regs.q(0x60), t.expected) << t.source;
  }
}

TEST_F(MachineSafetyTest, IndirectTargetsAnywhereStayInsideVmMemory) {
  load(R"(
        jtab.d r40, 0x6000      ; the index clamps to n: the target is read at 0x6000 + 4 + 4 * 0xFFFFFFF0 (wraps)
empty_return:
        ret                     ; with an empty stack: pops from 0xFFFFFFFC
.org 0x6000
        .dword 0xFFFFFFFF       ; a table with a huge count
)");
  m.regs.set_d(0x40, 0xFFFFFFF0);
  run(CODE, 1);
  m.regs.set_d(reg::SP, 0);
  run(at("empty_return"), 1);
  SUCCEED();
}

}  // namespace
}  // namespace orva::test
