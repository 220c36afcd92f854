// Saving a bitmap as a 24-bit BMP file in the data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/bmp_encode.h"
#include "graphics/picture_load.h"
#include "pictures/picture_fixture.h"

namespace orva {
namespace {

class BmpSaveTest : public test::PictureTest {
 protected:
  // A 3 x 2 bitmap whose pixel (x, y) has red 0x10 + x, green 0x20 + y,
  // blue 0x30 + x + y, and a spare byte of 0xEE that must not be saved.
  uint32_t three_by_two() {
    const uint32_t h = bitmap_create(bitmaps(), 3, 2);
    Bitmap& b = *bitmap_at(bitmaps(), h);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        uint8_t* p = b.pixels.get() + y * b.line_length + 4 * x;
        p[PIXEL_SPARE] = 0xEE;
        p[PIXEL_RED] = static_cast<uint8_t>(0x10 + x);
        p[PIXEL_GREEN] = static_cast<uint8_t>(0x20 + y);
        p[PIXEL_BLUE] = static_cast<uint8_t>(0x30 + x + y);
      }
    }
    return h;
  }
};

TEST_F(BmpSaveTest, WritesTheExact78ByteFileOfA3By2Bitmap) {
  const uint32_t h = three_by_two();
  // Orientation and clip do not change what is saved.
  bitmap_set_orientation(*bitmap_at(bitmaps(), h), 1);
  ASSERT_TRUE(bitmap_save_bmp(runtime(), h, "shot.bmp", 0));

  const std::vector<uint8_t> expected = {
      'B',
      'M',
      78,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      54,
      0,
      0,
      0,  // file header
      40,
      0,
      0,
      0,
      3,
      0,
      0,
      0,
      2,
      0,
      0,
      0,
      1,
      0,
      24,
      0,  // size, width, height, planes, bits
      0,
      0,
      0,
      0,
      24,
      0,
      0,
      0,  // no compression, image size
      0x83,
      0x0B,
      0,
      0,
      0x83,
      0x0B,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,  // 2947 per metre, colours
      // bottom row (y = 1) first: blue, green, red, then 3 zero bytes
      0x31,
      0x21,
      0x10,
      0x32,
      0x21,
      0x11,
      0x33,
      0x21,
      0x12,
      0,
      0,
      0,
      0x30,
      0x20,
      0x10,
      0x31,
      0x20,
      0x11,
      0x32,
      0x20,
      0x12,
      0,
      0,
      0,
  };
  EXPECT_EQ(test::read_bytes(data.path() / "shot.bmp"), expected);
  EXPECT_FALSE(std::filesystem::exists(resources.path() / "shot.bmp"));
}

TEST_F(BmpSaveTest, SavedFileLoadsBackAsTheSameBitmap) {
  const uint32_t h = three_by_two();
  ASSERT_TRUE(bitmap_save_bmp(runtime(), h, "again", 1));  // UI/again.bmp in the data folder
  const uint32_t back = bitmap_load_bmp(runtime(), "again", KeyPoints{}, 1);
  ASSERT_NE(back, 0u);
  const test::Picture p = read_back(back);
  ASSERT_EQ(p.width, 3u);
  EXPECT_EQ(p.at(2, 1), make_colour(0x12, 0x21, 0x33));
}

TEST_F(BmpSaveTest, ReplacesAnOldFileAndFailsWithoutABitmap) {
  test::write_bytes(data.path() / "shot.bmp", std::vector<uint8_t>(500, 7));
  EXPECT_FALSE(bitmap_save_bmp(runtime(), 42, "shot.bmp", 0));   // free slot
  EXPECT_FALSE(bitmap_save_bmp(runtime(), 400, "shot.bmp", 0));  // beyond the table
  EXPECT_EQ(test::read_bytes(data.path() / "shot.bmp").size(), 500u);

  ASSERT_TRUE(bitmap_save_bmp(runtime(), three_by_two(), "shot.bmp", 0));
  EXPECT_EQ(test::read_bytes(data.path() / "shot.bmp").size(), 78u);
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(BmpRowBytes, PadsToAMultipleOfFour) {
  EXPECT_EQ(bmp_row_bytes(1), 4u);
  EXPECT_EQ(bmp_row_bytes(3), 12u);
  EXPECT_EQ(bmp_row_bytes(4), 12u);
  EXPECT_EQ(bmp_row_bytes(5), 16u);
}

}  // namespace
}  // namespace orva
