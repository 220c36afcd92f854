/*
 * Checks blit by comparing the pixels it leaves behind with values worked out from the rules. The
 * sources mostly carry their own coordinates as colours, so a misplaced pixel shows where it was
 * read. The clip cases rebuild the expected picture from two clip boxes, and the mode cases
 * predict the target from the pixels present before the copy, since blending depends on them. The
 * blend level is state in rt.graphics that outlasts a call, so tests that change it in a loop must
 * put it back.
 */
#include <gtest/gtest.h>

#include <random>

#include "graphics/blit.h"
#include "graphics/drawing.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

// A colour that names its pixel: red = x, green = y, blue = 200.
uint32_t tag(int32_t x, int32_t y) { return make_colour(uint8_t(x), uint8_t(y), 200); }

class BlitTest : public GraphicsTest {
 protected:
  // Coordinates are cut to bytes, so tags are unique only while neither side exceeds 256. The
  // constant blue of 200 keeps a tag from equalling 0, the colour that marks an untouched pixel in
  // the tests below.
  uint32_t tagged_source(int32_t width, int32_t height) {
    const uint32_t h = make_bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) put(h, x, y, tag(x, y));
    return h;
  }
};

TEST_F(BlitTest, CopyToTheScreenCornerKeepsTheVisiblePartAndReportsIt) {
  make_screen(20, 20);
  const uint32_t src = tagged_source(10, 10);
  // Starting at (-3, -2) cuts 3 columns and 2 rows from the source, so screen (0, 0) gets source
  // (3, 2). What remains is 10 - 3 = 7 columns by 10 - 2 = 8 rows, which is the reported rectangle
  // with its right and bottom edges exclusive.
  blit(rt, SCREEN_BITMAP, -3, -2, src, 0, 0, 10, 10, false, false);
  EXPECT_EQ(at(SCREEN_BITMAP, 0, 0), tag(3, 2));
  EXPECT_EQ(at(SCREEN_BITMAP, 6, 7), tag(9, 9));
  EXPECT_EQ(at(SCREEN_BITMAP, 7, 0), 0u);
  EXPECT_EQ(at(SCREEN_BITMAP, 0, 8), 0u);
  EXPECT_EQ(dirty_rect_take(rt.graphics), (ScreenRect{0, 0, 7, 8}));
}

// One argument set for blit plus the clips of both bitmaps. The name also becomes the test's
// suffix, so it must be unique and free of spaces and punctuation.
struct ClipCase {
  const char* name;
  ClipBox dst_clip, src_clip;
  int32_t dx, dy, sx, sy, w, h;
};
// GoogleTest finds this by argument-dependent lookup, so failures show the case name instead of a
// dump of the struct's bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class BlitClipTest : public BlitTest, public ::testing::WithParamInterface<ClipCase> {};

// A destination pixel receives its source pixel exactly when the source lies
// in the source clip and the destination in the destination clip.
TEST_P(BlitClipTest, CopiesTheIntersectionOfBothClips) {
  const ClipCase& c = GetParam();
  const uint32_t src = tagged_source(12, 10);
  const uint32_t dst = make_bitmap(12, 10);
  bitmap_set_clip(bitmap(src), c.src_clip.x, c.src_clip.y, c.src_clip.width, c.src_clip.height);
  bitmap_set_clip(bitmap(dst), c.dst_clip.x, c.dst_clip.y, c.dst_clip.width, c.dst_clip.height);
  blit(rt, dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h, false, false);
  auto inside = [](const ClipBox& b, int32_t x, int32_t y) {
    return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
  };
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      // The offset of this destination pixel inside the copied rectangle; the same offset added to
      // (sx, sy) gives the source pixel.
      const int32_t k = x - c.dx, r = y - c.dy;
      // A zero or negative width or height fails these range checks for all offsets, so such cases
      // expect an untouched target. In SourceLeftOfItsClip the source clip starts at x = 3, so
      // only k = 3 to 5 survive and land at x = 5 to 7: clipping the source must not shift the
      // rest to the left.
      const bool copied =
          k >= 0 && k < c.w && r >= 0 && r < c.h && inside(c.dst_clip, x, y) && inside(c.src_clip, c.sx + k, c.sy + r);
      EXPECT_EQ(at(dst, x, y), copied ? tag(c.sx + k, c.sy + r) : 0u) << x << "," << y;
    }
  }
}

// When both sides are cut on one axis the larger cut wins. NegativePositionsEverywhere loses 4
// columns to the destination and 2 to the source, so k runs from 4 to 8 and source columns 2 to 6
// land in columns 0 to 4.
INSTANTIATE_TEST_SUITE_P(
    Directions, BlitClipTest,
    ::testing::Values(ClipCase{"Unclipped", {0, 0, 12, 10}, {0, 0, 12, 10}, 2, 3, 1, 1, 4, 4},
                      ClipCase{"SourceLeftOfItsClip", {0, 0, 12, 10}, {3, 0, 9, 10}, 2, 0, 0, 0, 6, 2},
                      ClipCase{"SourcePastItsClipRight", {0, 0, 12, 10}, {0, 0, 5, 10}, 4, 1, 2, 0, 8, 3},
                      ClipCase{"SourceAboveItsClip", {0, 0, 12, 10}, {0, 4, 12, 6}, 0, 0, 0, 2, 5, 5},
                      ClipCase{"SourcePastItsClipBottom", {0, 0, 12, 10}, {0, 0, 12, 3}, 0, 5, 0, 1, 2, 6},
                      ClipCase{"DestinationLeftOfItsClip", {4, 0, 8, 10}, {0, 0, 12, 10}, 1, 1, 0, 0, 7, 2},
                      ClipCase{"DestinationPastItsClipRight", {0, 0, 6, 10}, {0, 0, 12, 10}, 3, 0, 0, 0, 9, 2},
                      ClipCase{"DestinationAboveItsClip", {0, 5, 12, 5}, {0, 0, 12, 10}, 0, 2, 0, 0, 3, 6},
                      ClipCase{"DestinationPastItsClipBottom", {0, 0, 12, 4}, {0, 0, 12, 10}, 0, 2, 0, 0, 3, 6},
                      ClipCase{"BothClipsCutBothSides", {2, 1, 6, 5}, {1, 2, 7, 6}, 0, 0, 0, 0, 12, 10},
                      ClipCase{"NegativePositionsEverywhere", {0, 0, 12, 10}, {0, 0, 12, 10}, -4, -3, -2, -5, 9, 9},
                      ClipCase{"NothingLeft", {0, 0, 12, 10}, {0, 0, 12, 10}, 0, 0, 20, 0, 5, 5},
                      ClipCase{"ZeroWidth", {0, 0, 12, 10}, {0, 0, 12, 10}, 0, 0, 0, 0, 0, 5},
                      ClipCase{"NegativeHeight", {0, 0, 12, 10}, {0, 0, 12, 10}, 0, 0, 0, 0, 5, -5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlitTest, KeyedCopySkipsMaskedPixelsOnlyWhenTheSourceHasAMask) {
  const uint32_t src = make_bitmap(3, 1);
  put(src, 0, 0, RED);
  put(src, 1, 0, MAGENTA);
  put(src, 2, 0, GREEN);
  const uint32_t dst = make_bitmap(3, 1, WHITE);
  blit(rt, dst, 0, 0, src, 0, 0, 3, 1, true, false);
  EXPECT_EQ(at(dst, 1, 0), MAGENTA);  // no mask yet: everything is copied
  // Back to white, or the magenta left by the first copy would hide whether the masked pixel was
  // skipped.
  paint_all(dst, WHITE);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  blit(rt, dst, 0, 0, src, 0, 0, 3, 1, true, false);
  EXPECT_EQ(picture(dst, WHITE, {{RED, 'r'}, {GREEN, 'g'}}), (std::vector<std::string>{"r.g"}));
  blit(rt, dst, 0, 0, src, 0, 0, 3, 1, false, false);  // unkeyed ignores the mask
  EXPECT_EQ(at(dst, 1, 0), MAGENTA);
}

TEST_F(BlitTest, InvertedCopyWritesTheComplementThroughTheBlend) {
  const uint32_t src = make_bitmap(2, 1, WHITE);
  const uint32_t dst = make_bitmap(2, 1, WHITE);
  blit(rt, dst, 0, 0, src, 0, 0, 1, 1, false, true);
  EXPECT_EQ(at(dst, 0, 0), 0u);
  // The source is complemented before it is mixed: white turns into 0, and (255 * 128 + 0 * 127 +
  // 127) / 255 = 128.
  rt.graphics.blend.set(128);
  blit(rt, dst, 1, 0, src, 0, 0, 1, 1, false, true);
  EXPECT_EQ(at(dst, 1, 0), make_colour(128, 128, 128));
}

TEST_F(BlitTest, BuildMaskMarksBothKeyColoursOnly) {
  const uint32_t h = make_bitmap(4, 1);
  put(h, 0, 0, MAGENTA);
  put(h, 1, 0, 0);
  // One bit away from the first key, so a match that is not exact would mark this pixel too.
  put(h, 2, 0, 0x00FE00FF);
  put(h, 3, 0, WHITE);
  set_spare_bytes(h, 0x77);  // the spare byte plays no part in the match
  bitmap_build_mask(rt, h, 0x00FF00FF, 0x00000000);
  const uint8_t* mask = bitmap(h).key_mask.get();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(mask, mask + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
  put(h, 3, 0, MAGENTA);  // a later drawing does not change the mask
  EXPECT_EQ(mask[3], 0);
  bitmap_build_mask(rt, h, WHITE, WHITE);  // rebuilt in place
  // The pointer fetched before the rebuild is read again, so this relies on the mask keeping its
  // allocation; a fresh buffer would leave it dangling. The result is all zero because the only
  // white pixel was painted magenta above.
  EXPECT_EQ(std::vector<uint8_t>(mask, mask + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// Every mode and blend level against the per-pixel definition, on rows whose
// length is not a multiple of the loops' group size, in every pair of
// orientations.
class BlitModesTest : public BlitTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(BlitModesTest, MatchesThePixelByPixelDefinition) {
  const auto [src_orientation, dst_orientation] = GetParam();
  // A fixed seed makes a failing case repeat with the same pixels.
  std::mt19937 random(1234);
  auto byte = [&] { return uint8_t(random()); };
  constexpr int32_t W = 23, H = 9;
  const uint32_t src = make_bitmap(W, H);
  const uint32_t dst = make_bitmap(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) put(src, x, y, make_colour(byte(), byte(), byte()));
  // Magenta is planted along a diagonal so that the keyed passes are sure to meet masked pixels.
  for (int32_t x = 0; x < W; x += 3) put(src, x, x % H, MAGENTA);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  bitmap_set_orientation(bitmap(src), uint16_t(src_orientation));
  bitmap_set_orientation(bitmap(dst), uint16_t(dst_orientation));
  // Some orientations swap width and height, turning 23 x 9 into 9 x 23, so the copy is limited to
  // the size both logical shapes share.
  const int32_t lw = std::min<int32_t>(bitmap(src).logical_width, bitmap(dst).logical_width);
  const int32_t lh = std::min<int32_t>(bitmap(src).logical_height, bitmap(dst).logical_height);
  for (const bool keyed : {false, true}) {
    for (const bool invert : {false, true}) {
      for (const uint8_t level : {uint8_t(0), uint8_t(90)}) {
        SCOPED_TRACE(testing::Message() << "keyed " << keyed << " invert " << invert << " level " << int(level));
        for (int32_t y = 0; y < H; ++y)
          for (int32_t x = 0; x < W; ++x) put(dst, x, y, make_colour(byte(), byte(), byte()));
        set_spare_bytes(dst, 0x5A);
        // Filled before the blit, because the old destination pixels go into the blend and are
        // gone afterwards.
        std::vector<uint32_t> expected;
        rt.graphics.blend.set(level);
        const BlendLevel bl = rt.graphics.blend;
        for (int32_t y = 0; y < lh - 1; ++y) {
          for (int32_t x = 0; x < lw - 2; ++x) {
            const uint32_t s = *get_pixel(rt, src, x + 2, y + 1);
            const uint32_t d = *get_pixel(rt, dst, x, y);
            // A skipped pixel still adds its old colour, which keeps the list in step with the
            // single index used when reading back.
            if (keyed && s == MAGENTA) {
              expected.push_back(d);
              continue;
            }
            // Inversion applies to the source byte alone, before the blend.
            auto channel = [&](uint8_t dc, uint8_t sc) { return blend_byte(dc, invert ? uint8_t(255 - sc) : sc, bl); };
            expected.push_back(make_colour(channel(colour_red(d), colour_red(s)),
                                           channel(colour_green(d), colour_green(s)),
                                           channel(colour_blue(d), colour_blue(s))));
          }
        }
        // The offset (2, 1) matches the reads above, and the size shrinks by the same amounts to
        // stay inside the source.
        blit(rt, dst, 0, 0, src, 2, 1, lw - 2, lh - 1, keyed, invert);
        // Level 90 would otherwise still be set when the next pass refills the target.
        rt.graphics.blend.set(0);
        size_t i = 0;
        for (int32_t y = 0; y < lh - 1; ++y)
          for (int32_t x = 0; x < lw - 2; ++x) ASSERT_EQ(*get_pixel(rt, dst, x, y), expected[i++]) << x << "," << y;
        EXPECT_TRUE(spare_bytes_are(dst, 0x5A));
      }
    }
  }
}

// Eight source orientations times six target ones give 48 pairs, with names such as
// Source3Target1.
INSTANTIATE_TEST_SUITE_P(OrientationPairs, BlitModesTest,
                         ::testing::Combine(::testing::Range(0, 8), ::testing::Values(0, 2, 4, 6, 1, 7)),
                         [](const auto& info) {
                           return "Source" + std::to_string(std::get<0>(info.param)) + "Target" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_F(BlitTest, CopyWithinOneBitmapRunsStrictlyInPixelOrder) {
  const uint32_t h = tagged_source(5, 2);
  // To the right over its own source: pixels already written are read again.
  blit(rt, h, 1, 0, h, 0, 0, 4, 1, false, false);
  // Pixel 1 takes a copy of pixel 0, pixel 2 then reads the new pixel 1, and so on, so the first
  // colour spreads along the row. A copy that buffered its source would shift the row instead. The
  // '?' marks colours not listed, here the untouched second row.
  EXPECT_EQ(picture(h, 0, {{tag(0, 0), 'a'}}), (std::vector<std::string>{"aaaaa", "?????"}));
  // To the left: a plain copy.
  const uint32_t g = tagged_source(5, 1);
  // Moving left, pixel x reads x + 1 before that pixel is overwritten. Pixel 4 lies outside the
  // target, so the last two pixels end up equal.
  blit(rt, g, 0, 0, g, 1, 0, 4, 1, false, false);
  EXPECT_EQ(at(g, 0, 0), tag(1, 0));
  EXPECT_EQ(at(g, 3, 0), tag(4, 0));
  EXPECT_EQ(at(g, 4, 0), tag(4, 0));
}

}  // namespace
}  // namespace orva::test
