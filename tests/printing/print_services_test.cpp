// The print services through the registers an image uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dispatch/service_numbers.h"
#include "graphics/bitmap.h"
#include "graphics/print_services.h"
#include "pdf_tools.h"
#include "support/runtime_fixture.h"

namespace orva::test {
namespace {

class PrintServices : public RuntimeFixture {
 protected:
  PrintServices() {
    runtime().services.add(print_service_rows());
    runtime().files.folders.data_folder = folder.path().string() + "/";
    runtime().files.folders.display_name = "Service Game";
    runtime().print.viewer.enabled = false;
    regs().set_d(0x00, 0);  // SEG0: VM memory
    regs().set_b(0xEF, 0);  // far addresses through SEG0
  }
  ScratchFolder folder;
};

TEST_F(PrintServices, AJobThroughTheRegisters) {
  call(SVC_PRINT_PAGE_BEGIN);
  EXPECT_EQ(regs().b(0xEF), 0);  // no job yet

  call(SVC_PRINT_BEGIN);
  EXPECT_EQ(regs().d(0x3C), 1u);
  EXPECT_EQ(regs().d(0x38), 576u);
  EXPECT_EQ(regs().d(0x34), 756u);
  EXPECT_EQ(regs().d(0x30), 72u);
  EXPECT_EQ(regs().d(0x2C), 72u);
  call(SVC_PRINT_PAGE_BEGIN);
  EXPECT_EQ(regs().b(0xEF), 1);

  regs().set_w(0x8C, 14);
  regs().set_w(0x8A, 1);
  call(SVC_PRINT_SET_FONT);
  EXPECT_EQ(regs().w(0x8C), 14);
  EXPECT_EQ(regs().w(0x8A), 12);

  put_vm_text(0x3000, "abc");
  regs().set_b(0xEF, 0);
  regs().set_d(0x38, 0x3000);
  call(SVC_PRINT_TEXT_EXTENT);
  EXPECT_EQ(regs().d(0x3C), 21u);
  EXPECT_EQ(regs().d(0x38), 12u);
  EXPECT_EQ(regs().d(0x34), 10u);

  put_vm_text(0x3000, "Registered text");
  regs().set_b(0xEF, 0);
  regs().set_d(0x38, 0x3000);
  regs().set_d(0x30, 10);
  regs().set_d(0x2C, 40);
  call(SVC_PRINT_TEXT);

  // Two segments from three points in memory; the count asks for more than
  // the block holds after the offset, which must not be read.
  const uint32_t points[] = {0, 200, 100, 200, 100, 300};
  const uint32_t block = new_block(sizeof points);
  std::memcpy(this->block(block), points, sizeof points);
  regs().set_d(0x04, block);  // SEG1
  regs().set_b(0xEF, 1);
  regs().set_d(0x38, 0);
  regs().set_w(0x8E, 1000);
  regs().set_d(0x34, 0x00000000);
  call(SVC_PRINT_LINES);

  regs().set_d(0x4C, 300);
  regs().set_d(0x48, 100);
  regs().set_d(0x44, 40);
  regs().set_d(0x40, 40);
  regs().set_d(0x38, 0x000000FF);
  regs().set_d(0x34, 0xFFFFFFFF);
  call(SVC_PRINT_RECT);

  const uint32_t picture = bitmap_create(runtime().graphics.bitmaps, 4, 4);
  Bitmap& b = *bitmap_at(runtime().graphics.bitmaps, picture);
  for (int i = 0; i < 16; ++i) b.pixels[4 * i + PIXEL_GREEN] = 0xFF;
  regs().set_d(0x4C, 400);
  regs().set_d(0x48, 100);
  regs().set_d(0x2C, 40);
  regs().set_d(0x28, 40);
  regs().set_d(0x38, picture);
  regs().set_d(0x44, 0);
  regs().set_d(0x40, 0);
  regs().set_d(0x34, 4);
  regs().set_d(0x30, 4);
  call(SVC_PRINT_IMAGE);

  call(SVC_PRINT_PAGE_END);
  EXPECT_EQ(regs().b(0xEF), 1);
  call(SVC_PRINT_PAGE_END);
  EXPECT_EQ(regs().b(0xEF), 0);
  call(SVC_PRINT_END);

  const std::string pdf = runtime().print.last_document;
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(pdf_text(pdf).find("Registered text"), std::string::npos);
  const PageImage page = render_page(pdf, 1, 72);
  EXPECT_EQ(page.at(338, 129), 0x0000FFu);  // the rectangle, blue
  EXPECT_EQ(page.at(438, 129), 0x00FF00u);  // the picture, green
  // The first segment, 200 + 9 + 2 points down, half on each of two rows.
  EXPECT_LT(std::min(page.at(68, 210) & 0xFF, page.at(68, 211) & 0xFF), 0xC0u);
}

}  // namespace
}  // namespace orva::test
