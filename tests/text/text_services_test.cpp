// The text services through their registers: strings in VM memory, results
// in W[8E], W[8C], W[8A], the width-table export and the image version.
#include <gtest/gtest.h>

#include <cstring>

#include "dispatch/service_numbers.h"
#include "graphics/text_services.h"
#include "support/runtime_fixture.h"
#include "text/font_file_builder.h"

namespace orva {
namespace {

constexpr uint32_t TEXT_ADDRESS = 0x1000;
constexpr uint32_t TABLE_ADDRESS = 0x2000;

test::FontSpec font_of(uint16_t height, uint8_t advance) {
  test::FontSpec f;
  f.height = height;
  f.metric = static_cast<uint16_t>(height / 2);
  f.glyphs['C'] = {3, 0, 7, {"###"}};
  f.other = {advance, 0, advance, {"#"}};
  return f;
}

class TextServicesTest : public test::RuntimeFixture {
 protected:
  TextServicesTest() {
    runtime().services.add(text_service_rows());
    runtime().text.fonts = font_file_parse(test::build_fonts_file({font_of(10, 3), font_of(14, 5)}));
    regs().set_b(0xEF, 0);  // strings far (SEG0, D[38]); SEG0 is VM memory
    regs().set_d(0x38, TEXT_ADDRESS);
  }
};

TEST_F(TextServicesTest, TextExtentMeasuresInTheCurrentFont) {
  regs().set_d(0x38, 0xFFFFFFFF);
  regs().set_d(0x34, 0x123456);
  regs().set_w(0x8E, 1);
  call(SVC_SET_TEXT_STYLE);
  EXPECT_EQ(runtime().text.style, (TextStyle{-1, 0x123456, 1}));

  put_vm_text(TEXT_ADDRESS, "Ctrl");
  regs().set_d(0x38, TEXT_ADDRESS);
  call(SVC_TEXT_EXTENT);
  EXPECT_EQ(regs().w(0x8E), 7 + 3 * 5);
  EXPECT_EQ(regs().w(0x8C), 14);
  EXPECT_EQ(regs().w(0x8A), 7);
  EXPECT_EQ(vm_text(TEXT_ADDRESS), "Ctrl");  // this platform keeps "Ctrl"

  runtime().host_services.command_key_name = "Cmd";  // a platform with a Command key
  call(SVC_TEXT_EXTENT);
  EXPECT_EQ(regs().w(0x8E), 7 + 2 * 5);
  EXPECT_EQ(vm_text(TEXT_ADDRESS), "Cmd");
}

TEST_F(TextServicesTest, StyleStackThroughTheServices) {
  regs().set_d(0x38, 5);
  regs().set_d(0x34, 6);
  regs().set_w(0x8E, 1);
  call(SVC_SET_TEXT_STYLE);
  call(SVC_PUSH_TEXT_STYLE);
  regs().set_d(0x38, 9);
  call(SVC_SET_TEXT_STYLE);
  call(SVC_POP_TEXT_STYLE);
  EXPECT_EQ(runtime().text.style, (TextStyle{5, 6, 1}));
}

TEST_F(TextServicesTest, FontQueryByIndexOrBestFitWithTheWidthTable) {
  // Height 0: the font asked for, with its metrics, nothing measured.
  regs().set_w(0x8E, 1);
  regs().set_w(0x8C, 0);
  regs().set_d(0x34, 0);
  call(SVC_FONT_QUERY);
  EXPECT_EQ(regs().w(0x8E), 1);
  EXPECT_EQ(regs().w(0x8C), 14);
  EXPECT_EQ(regs().w(0x8A), 7);

  // Best fit for "xx" in 12 x 20: font 0 (6 wide) fits, font 1 (10) does not.
  put_vm_text(TEXT_ADDRESS, "xx");
  std::memset(vm(TABLE_ADDRESS), 0xAA, 600);
  regs().set_w(0x8E, 8);
  regs().set_w(0x8C, 20);
  regs().set_w(0x8A, 0);
  regs().set_b(0xEE, 0);
  regs().set_d(0x34, TABLE_ADDRESS);
  call(SVC_FONT_QUERY);
  EXPECT_EQ(regs().w(0x8E), 0);
  EXPECT_EQ(regs().w(0x8C), 10);
  EXPECT_EQ(regs().w(0x8A), 5);
  EXPECT_EQ(*vm(TABLE_ADDRESS + 2 * 'C'), 7);
  EXPECT_EQ(*vm(TABLE_ADDRESS + 2 * 'C' + 1), 3);
  EXPECT_EQ(*vm(TABLE_ADDRESS + 2 * 'x'), 3);
  EXPECT_EQ(*vm(TABLE_ADDRESS + 512), 0xAA);

  // An old image gets no width table.
  set_image_version(1, 0);
  std::memset(vm(TABLE_ADDRESS), 0xAA, 600);
  regs().set_w(0x8E, 100);
  regs().set_w(0x8C, 20);
  regs().set_w(0x8A, 0);  // the results replaced the arguments
  call(SVC_FONT_QUERY);
  EXPECT_EQ(regs().w(0x8E), 1);
  EXPECT_EQ(*vm(TABLE_ADDRESS + 2 * 'x'), 0xAA);
}

TEST_F(TextServicesTest, DrawTextTakesSignedCoordinates) {
  const uint32_t h = bitmap_create(runtime().graphics.bitmaps, 8, 4);
  put_vm_text(TEXT_ADDRESS, "xx");
  regs().set_d(0x3C, h);
  regs().set_w(0x8E, static_cast<uint16_t>(-2));  // the first dot lies left of the bitmap
  regs().set_w(0x8C, 1);
  runtime().text.style = {-1, 0x0000FF, 0};
  call(SVC_DRAW_TEXT);
  const Bitmap& b = *bitmap_at(runtime().graphics.bitmaps, h);
  auto red_at = [&](int x, int y) { return b.pixels[y * b.line_length + 4 * x + PIXEL_RED]; };
  EXPECT_EQ(red_at(0, 0), 0);
  EXPECT_EQ(red_at(1, 1), 255);  // second dot at x = -2 + 3
  EXPECT_EQ(red_at(0, 1), 0);
}

}  // namespace
}  // namespace orva
