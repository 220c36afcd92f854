// Loading BMP pictures: both layouts, the row stride, key masks, the
// reserved grey, the ".BMP" retry, and files that must not load.
#include <gtest/gtest.h>

#include "graphics/picture_load.h"
#include "pictures/picture_fixture.h"

namespace orva {
namespace {

using test::Picture;

constexpr uint32_t MAGENTA = 0xFF00FF;
constexpr uint32_t GREY_129 = 0x818181;
constexpr uint32_t GREY_128 = 0x808080;

// 5 x 3 with a magenta top-left corner, a cyan pixel and some other colours.
Picture sample() {
  return {5,
          3,
          {MAGENTA, 0x0000FF, 0x00FF00, 0xFF0000, MAGENTA,   //
           0x123456, MAGENTA, 0xFFFFFF, 0x000000, 0xFFFF00,  //
           0x010203, 0x0A0B0C, MAGENTA, 0x808080, 0x7F7F7F}};
}

class BmpLoadTest : public test::PictureTest {
 protected:
  uint32_t load(const std::string& name, KeyPoints keys = {}, uint8_t flags = 0) {
    return bitmap_load_bmp(runtime(), name, keys, flags);
  }
};

// Every layout read holds the same picture: the palette follows the info
// header whatever its size, and 32-bit pixels are four bytes with the fourth
// skipped.
TEST_F(BmpLoadTest, EveryLayoutOfOnePictureLoadsAlike) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"24-bit", test::bmp24(sample())},
      {"8-bit palette", test::bmp8(sample())},
      {"32-bit", test::bmp32(sample())},
      {"32-bit, image size 0", test::bmp32(sample(), {.write_image_size = false})},
      {"8-bit palette after a 108-byte header", test::bmp8(sample(), {.info_header_size = 108})},
      {"8-bit palette after a 124-byte header", test::bmp8(sample(), {.info_header_size = 124})},
      {"24-bit after a 124-byte header", test::bmp24(sample(), {.info_header_size = 124})},
  };
  for (const Case& c : cases) {
    test::write_bytes(resources.path() / "p", c.file);
    const uint32_t h = load("p");
    ASSERT_NE(h, 0u) << c.what;
    EXPECT_EQ(read_back(h).colours, sample().colours) << c.what;
    EXPECT_TRUE(mask_of(h).empty()) << c.what;
    bitmap_free(bitmaps(), h);
  }
}

TEST_F(BmpLoadTest, ComputesTheStrideWhenTheImageSizeIsZero) {
  for (uint32_t width : {1u, 2u, 3u, 4u, 5u}) {
    Picture p{width, 3, {}};
    for (uint32_t i = 0; i < width * 3; ++i) p.colours.push_back(0x010101 * (i + 1));
    test::write_bytes(resources.path() / "s24", test::bmp24(p, {.write_image_size = false}));
    test::write_bytes(resources.path() / "s8", test::bmp8(p, {.write_image_size = false}));
    const uint32_t a = load("s24");
    const uint32_t b = load("s8");
    ASSERT_NE(a, 0u) << width;
    ASSERT_NE(b, 0u) << width;
    EXPECT_EQ(read_back(a).colours, p.colours) << width;
    EXPECT_EQ(read_back(b).colours, p.colours) << width;
    bitmap_free(bitmaps(), a);
    bitmap_free(bitmaps(), b);
  }
}

TEST_F(BmpLoadTest, TheStrideComesFromTheImageSizeWhenGiven) {
  // Width 3: rows of 9 bytes padded to 12; an image size of 2 x 16 gives a
  // stride of 16, with the second row 16 bytes after the first.
  std::vector<uint8_t> rows(32, 0);
  rows[0] = 0x11;   // bottom row, pixel 0: blue
  rows[16] = 0x22;  // top row, pixel 0: blue
  const std::vector<uint8_t> file = test::bmp_file(24, 3, 2, {}, rows, 32);
  test::write_bytes(resources.path() / "wide", file);
  const uint32_t h = load("wide");
  ASSERT_NE(h, 0u);
  const Picture p = read_back(h);
  EXPECT_EQ(p.at(0, 0), 0x220000u);
  EXPECT_EQ(p.at(0, 1), 0x110000u);
}

TEST_F(BmpLoadTest, KeyPointsBuildTheMask) {
  test::write_bytes(resources.path() / "keyed", test::bmp24(sample()));
  const uint32_t h = load("keyed", {0, 0, -1, -1});
  EXPECT_EQ(mask_of(h), (std::vector<std::string>{"x...x", ".x...", "..x.."}));

  // Key 2 adds a second transparent colour.
  const uint32_t h2 = load("keyed", {0, 0, 3, 1});
  EXPECT_EQ(mask_of(h2), (std::vector<std::string>{"x...x", ".x.x.", "..x.."}));

  // Key 1 outside the picture (65535 as the service passes it): no mask,
  // even with key 2 inside.
  EXPECT_TRUE(mask_of(load("keyed", {65535, 0, 1, 1})).empty());
  EXPECT_TRUE(mask_of(load("keyed", {0, 3, -1, -1})).empty());
}

TEST_F(BmpLoadTest, ReservedGreyBecomes128UnlessItIsTheKey) {
  const Picture p{3, 1, {GREY_129, 0x000000, GREY_129}};
  test::write_bytes(resources.path() / "grey", test::bmp24(p));

  EXPECT_EQ(read_back(load("grey")).colours, (std::vector<uint32_t>{GREY_128, 0, GREY_128}));

  // Key 1 on black: the grey still changes, and is not masked.
  const uint32_t black_key = load("grey", {1, 0, -1, -1});
  EXPECT_EQ(read_back(black_key).colours, (std::vector<uint32_t>{GREY_128, 0, GREY_128}));
  EXPECT_EQ(mask_of(black_key), (std::vector<std::string>{".x."}));

  // Key 1 on the grey: it stays and is masked.
  const uint32_t grey_key = load("grey", {0, 0, -1, -1});
  EXPECT_EQ(read_back(grey_key).colours, (std::vector<uint32_t>{GREY_129, 0, GREY_129}));
  EXPECT_EQ(mask_of(grey_key), (std::vector<std::string>{"x.x"}));
}

TEST_F(BmpLoadTest, NameWithoutExtensionIsRetriedWithBmpForPathFlagsZero) {
  test::write_bytes(resources.path() / "PIECE.BMP", test::bmp24(sample()));
  EXPECT_NE(load("PIECE"), 0u);
  EXPECT_NE(load("piece"), 0u);
  // Other path flags add their own extension and get no second try.
  test::write_bytes(resources.path() / "IMAGES" / "tile.BMP.bmp", test::bmp24(sample()));
  EXPECT_NE(load("tile.BMP", {}, 2), 0u);
  EXPECT_EQ(load("tile", {}, 0x82), 0u);
  EXPECT_EQ(load("absent"), 0u);
}

// Files that must load as 0 and leave no slot in use.
TEST_F(BmpLoadTest, MalformedFilesLoadAsZero) {
  const std::vector<uint8_t> good = test::bmp24(sample());
  const std::vector<uint8_t> good8 = test::bmp8(sample());
  auto with = [](std::vector<uint8_t> f, size_t at, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<ptrdiff_t>(at));
    return f;
  };
  auto u32 = [](uint32_t v) {
    return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 24)};
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"file header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"no BM signature", with(good, 0, {'M', 'B'})},
      {"4 bits per pixel", with(good, 28, {4, 0})},
      {"run-length compression", with(good, 30, u32(1))},
      {"header block cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"pixel data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"file size below the pixel offset", with(good, 2, u32(20))},
      {"pixel offset past the end", with(good, 10, u32(0x7FFFFFFF))},
      {"pixel offset inside the fields read", with(good, 10, u32(30))},
      {"file size field far past the end", with(good, 2, u32(0xFFFFFFF0))},
      {"width 0", with(good, 18, u32(0))},
      {"height 0", with(good, 22, u32(0))},
      {"top-down (negative height)", with(good, 22, u32(static_cast<uint32_t>(-3)))},
      {"width beyond a bitmap", with(good, 18, u32(20000))},
      {"stride from the image size beyond the data", with(good, 34, u32(3 * 4000))},
      {"stride from the image size below a row's pixels", with(good, 34, u32(3 * 14))},
      {"image size 1: every row at stride 0", with(good, 34, u32(1))},
      // 49 KB that would otherwise make a 2 GiB bitmap of rows all read from
      // the same bytes.
      {"16383 x 32767 on stride 0", test::bmp_file(24, 16383, 32767, {}, std::vector<uint8_t>(49152, 0x40), 1)},
      {"info header past the palette", with(good8, 14, u32(5000))},
      {"palette index outside the palette", with(good8, 54 + 4 * 12 + 1, {200})},
  };
  const int in_use = slots_in_use();
  for (const Case& c : cases) {
    test::write_bytes(resources.path() / "bad", c.file);
    EXPECT_EQ(load("bad"), 0u) << c.what;
    EXPECT_EQ(load("bad", {0, 0, 1, 1}), 0u) << c.what;
    EXPECT_EQ(slots_in_use(), in_use) << c.what;
  }
}

TEST_F(BmpLoadTest, PaletteIndexOutsideThePaletteAlsoFailsTheKeyColour) {
  // The palette holds 12 colours; pixel (0, 0) names entry 200.
  std::vector<uint8_t> file = test::bmp8(sample());
  const size_t offset = file.size() - 8 * 3;  // rows of 8 bytes, bottom row first
  file[offset + 2 * 8] = 200;                 // top row, pixel 0
  test::write_bytes(resources.path() / "badkey", file);
  EXPECT_EQ(load("badkey", {0, 0, -1, -1}), 0u);
  EXPECT_EQ(load("badkey"), 0u);
}

TEST_F(BmpLoadTest, AFullTableFailsTheLoad) {
  test::write_bytes(resources.path() / "p", test::bmp24(sample()));
  while (bitmap_create(bitmaps(), 1, 1) != BITMAP_TABLE_FULL) {
  }
  const int in_use = slots_in_use();
  EXPECT_EQ(load("p"), 0u);
  EXPECT_EQ(slots_in_use(), in_use);
}

}  // namespace
}  // namespace orva
