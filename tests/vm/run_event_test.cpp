// Starting a run for an event: the entry vector, the registers a run sets and
// those it leaves, and FP and SP carried from run to run.
#include <cstdint>

#include <gtest/gtest.h>

#include "vm/event_codes.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

class RunEventTest : public VmFixture {};

TEST_F(RunEventTest, StartsAtTheEntryWordWithTheEventInRegisters) {
  load(R"(
.entry EV_INIT, on_init
on_init:
        mov.d r64, seg0         ; SEG0 as the run saw it
        li.w r8e, 0xFFFF        ; the result
        halt
)");
  ASSERT_EQ(m32(EV_INIT), CODE);  // M32[0x48]
  m.regs.set_d(reg::SEG0, 9);
  m.regs.set_d(0x60, 0x13572468);  // any other register keeps its value
  m.cw = -3;
  m.signed_mode = true;
  const uint16_t result = vm_run_event(m, EV_INIT, 11, -22, 33);
  EXPECT_EQ(result, 0xFFFF);
  EXPECT_EQ(m.regs.d(0x64), 0u);
  EXPECT_EQ(m.regs.w(reg::EVENT_CODE), EV_INIT);
  EXPECT_EQ(m.regs.sd(reg::P1), 11);
  EXPECT_EQ(m.regs.sd(reg::P2), -22);
  EXPECT_EQ(m.regs.sd(reg::P3), 33);
  EXPECT_EQ(m.regs.d(0x60), 0x13572468u);
  EXPECT_EQ(m.cw, -3);
  EXPECT_TRUE(m.signed_mode);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 8);
}

TEST_F(RunEventTest, FramePointersCarryOverFromRunToRun) {
  load(R"(
.entry EV_KEY_DOWN, on_key_down
on_key_down:
        enter 0x20              ; enter a frame and stay in it
        halt
)");
  m.image.saved_fp = 0x24000;
  m.image.saved_sp = 0x24010;
  const ExecResult r = vm_run_event_bounded(m, EV_KEY_DOWN, 1, 2, 3, 100);
  EXPECT_EQ(r.status, ExecStatus::Halted);
  EXPECT_EQ(m.image.saved_fp, 0x24014u);
  EXPECT_EQ(m.image.saved_sp, 0x24014u + 0x20);
  EXPECT_EQ(m32(0x24010), 0x24000u);

  vm_run_event(m, EV_KEY_DOWN, 0, 0, 0);  // the next run starts from the saved pointers
  EXPECT_EQ(m.image.saved_fp, 0x24014u + 0x24);
  EXPECT_EQ(m32(0x24014 + 0x20), 0x24014u);
}

}  // namespace
}  // namespace orva::test
