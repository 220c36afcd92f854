// host_extended 30..32 through the registers an image uses.
#include <gtest/gtest.h>

#include "dispatch/service_numbers.h"
#include "graphics/bitmap.h"
#include "graphics/system_text.h"
#include "graphics/system_text_services.h"
#include "graphics/system_text_style.h"
#include "support/runtime_fixture.h"

namespace orva::test {
namespace {

class SystemTextServices : public RuntimeFixture {
 protected:
  static constexpr uint32_t TEXT_AT = 0x2000;
  // The base constructor has built the table by now, so these rows are added to a finished one.
  SystemTextServices() { runtime().services.add(system_text_service_rows()); }

  void set_draw_registers(uint32_t handle, uint16_t box, uint16_t flags) {
    regs().set_d(0x00, 0);  // SEG0: VM memory
    regs().set_d(0x3C, TEXT_AT);
    regs().set_d(0x38, handle);
    regs().set_w(0x80, 4);
    regs().set_w(0x82, 2);
    regs().set_w(0x84, box);
    regs().set_w(0x86, 18);
    regs().set_w(0x88, flags);
    regs().set_d(0x44, 0x00FFFFFF);
    regs().set_d(0x48, 0x000000FF);
  }
};

TEST_F(SystemTextServices, DrawReturnsItsResultInD40) {
  // For the init call W[80] is the scratch width; for drawing it is x, so set_draw_registers later
  // replaces 3000 with 4.
  regs().set_w(0x80, 3000);
  call_extended(HX_SYSTEM_TEXT_INIT);
  const int32_t scratch = runtime().system_text.scratch;
  ASSERT_GE(scratch, 0);
  EXPECT_EQ(bitmap_at(runtime().graphics.bitmaps, scratch)->physical_width, 3000);

  const uint32_t dst = bitmap_create(runtime().graphics.bitmaps, 200, 40);
  put_vm_text(TEXT_AT, "ONE TWO THREE");
  set_draw_registers(dst, 70, STYLE_CUT_AT_SPACE);
  call_extended(HX_DRAW_SYSTEM_TEXT);
  const uint32_t result = regs().d(0x40);
  // The 7 bytes are "ONE TWO"; the space at the cut is not counted.
  EXPECT_EQ(result & 0xFFFF, 7u);

  // The same values passed directly must give the same result, which shows that each register
  // reaches its field. Measuring only leaves the bitmap alone.
  SystemTextRequest same;
  same.destination = dst;
  same.text = "ONE TWO THREE";
  same.x = 4;
  same.y = 2;
  same.box_width = 70;
  same.size = 18;
  same.flags = STYLE_CUT_AT_SPACE | STYLE_MEASURE_ONLY;
  same.background = 0x00FFFFFF;
  same.colour = 0x000000FF;
  EXPECT_EQ(draw_system_text(runtime(), same), result);

  call_extended(HX_SYSTEM_TEXT_RELEASE);
  EXPECT_EQ(runtime().system_text.scratch, NO_SCRATCH);
  // The handle was saved in a local because the release overwrites the field that held it.
  EXPECT_EQ(bitmap_at(runtime().graphics.bitmaps, scratch), nullptr);
  set_draw_registers(dst, 70, 0);
  call_extended(HX_DRAW_SYSTEM_TEXT);
  // The first draw put a nonzero value here, so 0 shows that drawing without a scratch bitmap
  // still reports a result.
  EXPECT_EQ(regs().d(0x40), 0u);
}

}  // namespace
}  // namespace orva::test
