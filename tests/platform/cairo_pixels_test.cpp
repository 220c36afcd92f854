// The row conversions between bitmap pixels (spare, red, green, blue) and
// cairo's RGB24 pixels (blue, green, red, unused), over widths that take the
// four-pixel path, the single-pixel tail, or both.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/text/cairo/cairo_pixels.h"

namespace orva {
namespace {

class PixelRows : public ::testing::TestWithParam<int> {};

TEST_P(PixelRows, SwapComponentsAndKeepTheBitmapsSpareBytes) {
  const int width = GetParam();
  constexpr int rows = 3;
  const size_t bitmap_stride = 4 * size_t(width) + 8;  // strides wider than the rows
  const size_t cairo_stride = 4 * size_t(width) + 4;
  std::vector<uint8_t> bitmap(bitmap_stride * rows, 0xEE);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bitmap[y * bitmap_stride + 4 * x];
      p[0] = static_cast<uint8_t>(0xA0 + x);  // spare
      p[1] = static_cast<uint8_t>(x);         // red
      p[2] = static_cast<uint8_t>(y);         // green
      p[3] = static_cast<uint8_t>(x + y);     // blue
    }
  const std::vector<uint8_t> original = bitmap;

  std::vector<uint8_t> cairo(cairo_stride * rows, 0x55);
  bitmap_rows_to_rgb24(bitmap.data(), bitmap_stride, cairo.data(), cairo_stride, width, rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* c = &cairo[y * cairo_stride + 4 * x];
      ASSERT_EQ(c[0], x + y) << x << "," << y;  // blue
      ASSERT_EQ(c[1], y);
      ASSERT_EQ(c[2], x);
    }
    ASSERT_EQ(cairo[y * cairo_stride + 4 * width], 0x55) << "row " << y << " overran";
  }

  // Drawing changes the colours and sets the unused byte; storing back keeps
  // the spare bytes and everything past the rows.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* c = &cairo[y * cairo_stride + 4 * x];
      c[0] = 1;
      c[1] = 2;
      c[2] = 3;
      c[3] = 0xFF;
    }
  rgb24_rows_to_bitmap(cairo.data(), cairo_stride, bitmap.data(), bitmap_stride, width, rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &bitmap[y * bitmap_stride + 4 * x];
      ASSERT_EQ(p[0], 0xA0 + x);
      ASSERT_EQ(p[1], 3);
      ASSERT_EQ(p[2], 2);
      ASSERT_EQ(p[3], 1);
    }
    for (size_t i = 4 * size_t(width); i < bitmap_stride; ++i) ASSERT_EQ(bitmap[y * bitmap_stride + i], 0xEE);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, PixelRows, ::testing::Values(1, 3, 4, 5, 8, 11, 64));

}  // namespace
}  // namespace orva
