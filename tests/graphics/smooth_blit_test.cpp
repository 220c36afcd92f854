/*
 * Checks the filtered scaled copy, first on pictures small enough to work out by hand and then
 * through digests of larger random ones. Shrinking averages the source area under each target
 * pixel, while enlarging takes one source pixel or mixes two or four. A copy that shrinks one axis
 * and enlarges the other goes through a temporary bitmap, and equal sizes become a plain blit.
 * Keyed copies also need the source's mask, which has to be built after the source is painted. The
 * results are read from physical pixels, so the clip of a bitmap does not hide anything from the
 * checks.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "graphics/blit.h"
#include "graphics/smooth_blit.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

// Equal channels let a test that reads only the red byte stand for the whole colour.
uint32_t grey(uint8_t level) { return make_colour(level, level, level); }

class SmoothBlitTest : public GraphicsTest {
 protected:
  // Rows of levels of the red byte.
  std::vector<std::vector<int>> reds(uint32_t h) {
    // Covers the whole physical bitmap, so a comparison also catches writes outside the target
    // rectangle.
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap(h).physical_height; ++y) {
      rows.emplace_back();
      for (int x = 0; x < bitmap(h).physical_width; ++x) rows.back().push_back(colour_red(at(h, x, y)));
    }
    return rows;
  }
  using Rows = std::vector<std::vector<int>>;
};

TEST_F(SmoothBlitTest, HalvingACheckerboardAveragesFourSamples) {
  const uint32_t src = make_bitmap(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) put(src, x, y, (x + y) % 2 ? WHITE : 0);
  const uint32_t dst = make_bitmap(2, 2);
  // Each target pixel covers two white and two black samples: 510 / 4 = 127.5, and the fraction is
  // dropped.
  smooth_blit(rt, dst, 0, 0, 2, 2, src, 0, 0, 4, 4, false);
  EXPECT_EQ(reds(dst), (Rows{{127, 127}, {127, 127}}));
}

TEST_F(SmoothBlitTest, ShrinkingThreeColumnsToTwoSplitsTheMiddleOne) {
  const uint32_t src = make_bitmap(3, 1);
  put(src, 0, 0, grey(0));
  put(src, 1, 0, grey(90));
  put(src, 2, 0, grey(180));
  const uint32_t dst = make_bitmap(2, 1);
  // Each target column covers 1.5 source columns, so the middle one counts half on either side.
  smooth_blit(rt, dst, 0, 0, 2, 1, src, 0, 0, 3, 1, false);
  // (1 * 0 + 0.5 * 90) / 1.5 and (0.5 * 90 + 1 * 180) / 1.5
  EXPECT_EQ(reds(dst), (Rows{{30, 150}}));
}

TEST_F(SmoothBlitTest, DoublingTwoPixelsKeepsEachOnItsOwnHalf) {
  const uint32_t src = make_bitmap(2, 1);
  put(src, 0, 0, RED);
  put(src, 1, 0, BLUE);
  const uint32_t dst = make_bitmap(4, 1);
  // At an exact factor of two each target pixel takes a single source pixel, so the joint between
  // red and blue stays sharp.
  smooth_blit(rt, dst, 0, 0, 4, 1, src, 0, 0, 2, 1, false);
  EXPECT_EQ(picture(dst, 0, {{RED, 'r'}, {BLUE, 'b'}}), (std::vector<std::string>{"rrbb"}));
}

TEST_F(SmoothBlitTest, EnlargingTwoByTwoToThreeMixesAllFourInTheCentre) {
  const uint32_t src = make_bitmap(2, 2, WHITE);
  const uint32_t dst = make_bitmap(3, 3);
  // The fraction is dropped here too: a weight sum just under 1 turns 255 into 254.999..., stored
  // as 254. Summing the weights in another way could give 255 and change the bytes.
  smooth_blit(rt, dst, 0, 0, 3, 3, src, 0, 0, 2, 2, false);
  // Corners are single taps; the pairs and the centre sum double weights
  // that fall just short of 1 (0.5 + 0.4999999999999999).
  EXPECT_EQ(reds(dst), (Rows{{255, 254, 255}, {254, 254, 254}, {255, 254, 255}}));
}

TEST_F(SmoothBlitTest, KeyedEnlargingDropsTheMaskedCornerAndDarkensItsNeighbours) {
  const uint32_t src = make_bitmap(2, 2, WHITE);
  put(src, 0, 0, MAGENTA);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  const uint32_t dst = make_bitmap(3, 3, grey(10));
  // The share of the masked corner is lost rather than filled from the target. With the grey 10
  // mixed in, the neighbours would be 0.5 x 255 + 0.5 x 10 = 132, not 127.
  smooth_blit(rt, dst, 0, 0, 3, 3, src, 0, 0, 2, 2, true);
  // Next to the corner only the opaque share is written: 0.5 x 255 and
  // 0.75 x 255; the other pairs mix two opaque pixels (254, as above).
  EXPECT_EQ(reds(dst), (Rows{{10, 127, 255}, {127, 191, 254}, {255, 254, 255}}));
}

TEST_F(SmoothBlitTest, KeyedShrinkingLeavesMostlyTransparentPixelsAlone) {
  const uint32_t src = make_bitmap(4, 1, WHITE);
  put(src, 0, 0, MAGENTA);
  put(src, 1, 0, MAGENTA);
  put(src, 2, 0, MAGENTA);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  const uint32_t dst = make_bitmap(2, 1, grey(10));
  // Target column 0 covers two masked pixels, and column 1 covers one masked and one white.
  smooth_blit(rt, dst, 0, 0, 2, 1, src, 0, 0, 4, 1, true);
  // Column 1 is half transparent: equal weights leave it alone too.
  EXPECT_EQ(reds(dst), (Rows{{10, 10}}));
  put(src, 2, 0, WHITE);
  // put writes straight to pixel memory and knows nothing of the mask, so the mask is rebuilt
  // after the source changes. Column 1 is then fully opaque and becomes 255, while column 0 keeps
  // its 10.
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  smooth_blit(rt, dst, 0, 0, 2, 1, src, 0, 0, 4, 1, true);
  EXPECT_EQ(reds(dst), (Rows{{10, 255}}));
}

TEST_F(SmoothBlitTest, MixedDirectionsGoThroughATemporaryBitmapThatStartsBlack) {
  const uint32_t src = make_bitmap(4, 2, WHITE);
  for (int y = 0; y < 2; ++y) {
    put(src, 0, y, MAGENTA);
    put(src, 1, y, MAGENTA);
  }
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  const uint32_t dst = make_bitmap(2, 4, RED);
  const uint32_t count_before = rt.graphics.bitmaps.count;
  // The width shrinks from 4 to 2 while the height grows from 2 to 4. The masked left half is
  // skipped on the way into the temporary bitmap and stays black there, and that black then
  // replaces the red of the target.
  smooth_blit(rt, dst, 0, 0, 2, 4, src, 0, 0, 4, 2, true);
  EXPECT_EQ(picture(dst, 0, {{WHITE, 'w'}}), (std::vector<std::string>{".w", ".w", ".w", ".w"}));
  // An unchanged count shows that the temporary bitmap has given its place in the table back.
  EXPECT_EQ(rt.graphics.bitmaps.count, count_before);
}

TEST_F(SmoothBlitTest, MixedDirectionsDrawNothingWhenTheTableIsFull) {
  const uint32_t src = make_bitmap(4, 2, WHITE);
  const uint32_t dst = make_bitmap(2, 4, RED);
  // Uses up the remaining handles after the two bitmaps of the test exist, so that the temporary
  // bitmap cannot be created. The copy must then leave the red target as it was.
  while (bitmap_create(rt.graphics.bitmaps, 1, 1) != BITMAP_TABLE_FULL) {
  }
  smooth_blit(rt, dst, 0, 0, 2, 4, src, 0, 0, 4, 2, false);
  EXPECT_EQ(picture(dst, RED, {}), (std::vector<std::string>{"..", "..", "..", ".."}));
}

TEST_F(SmoothBlitTest, ReservedGreyBecomesTheGreyBelowIt) {
  const uint32_t src = make_bitmap(2, 2, grey(129));
  const uint32_t dst = make_bitmap(4, 4);
  // Shrinking averages four equal pixels to 129, which has to be stored as 128. The 3 x 3 copy
  // below it puts a single tap at its corner (1, 1) and the mix of four at its centre (2, 2).
  smooth_blit(rt, dst, 0, 0, 1, 1, src, 0, 0, 2, 2, false);
  smooth_blit(rt, dst, 1, 1, 3, 3, src, 0, 0, 2, 2, false);
  EXPECT_EQ(at(dst, 0, 0), grey(128));
  EXPECT_EQ(at(dst, 1, 1), grey(128));  // single tap
  EXPECT_EQ(at(dst, 2, 2), grey(128));  // mix of four
}

TEST_F(SmoothBlitTest, ReservedGreyBecomesTheGreyBelowItWhenEnlarging) {
  for (const bool keyed : {false, true}) {
    const uint32_t src = make_bitmap(2, 2, grey(129));
    // The source has no magenta, so nothing is masked, and the keyed copy must give the same greys
    // as the plain one.
    bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
    const uint32_t dst = make_bitmap(7, 7);
    // Doubling fills the 4 x 4 block at the top left with single taps. The 3 x 3 block at (4, 4)
    // adds the mixes.
    smooth_blit(rt, dst, 0, 0, 4, 4, src, 0, 0, 2, 2, keyed);
    smooth_blit(rt, dst, 4, 4, 3, 3, src, 0, 0, 2, 2, keyed);
    // Single taps, pairs and a mix of four.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        // True in the two blocks that were drawn, where both coordinates are below 4 or both are
        // at least 4. The other two corners of the target were not written.
        if ((x < 4) == (y < 4)) {
          EXPECT_EQ(at(dst, x, y), grey(128)) << x << "," << y << (keyed ? " keyed" : "");
        }
      }
  }
}

TEST_F(SmoothBlitTest, EqualSizesAreAPlainBlit) {
  const uint32_t src = make_bitmap(3, 3, WHITE);
  // The plain blit respects the clip of the source, so only its first column arrives.
  bitmap_set_clip(bitmap(src), 0, 0, 1, 3);
  const uint32_t dst = make_bitmap(3, 3);
  smooth_blit(rt, dst, 0, 0, 3, 3, src, 0, 0, 3, 3, false);
  EXPECT_EQ(picture(dst, 0, {{WHITE, 'w'}}), (std::vector<std::string>{"w..", "w..", "w.."}));
}

TEST_F(SmoothBlitTest, WritesOnlyInsideTheDestinationClip) {
  const uint32_t src = make_bitmap(2, 2, WHITE);
  const uint32_t dst = make_bitmap(4, 4);
  bitmap_set_clip(bitmap(dst), 1, 1, 2, 2);
  smooth_blit(rt, dst, 0, 0, 4, 4, src, 0, 0, 2, 2, false);
  // The first copy would fill the whole target but reaches only the open 2 x 2 centre. This one
  // shrinks onto (0, 0), outside the clip, and must write nothing.
  smooth_blit(rt, dst, 0, 0, 1, 1, src, 0, 0, 2, 2, false);
  EXPECT_EQ(picture(dst, 0, {{WHITE, 'w'}}), (std::vector<std::string>{"....", ".ww.", ".ww.", "...."}));
}

TEST_F(SmoothBlitTest, SourceOutsideTheBitmapReadsAsOpaqueBlack) {
  const uint32_t src = make_bitmap(2, 2, WHITE);
  // No source pixel is red, so the mask has no transparent pixels. The target starts red instead,
  // so that black written from outside the source can be told from pixels left alone.
  bitmap_build_mask(rt, src, RED, RED);
  const uint32_t dst = make_bitmap(4, 4, RED);
  // Target column 0 covers source columns -2 and -1, which lie outside and give black even in a
  // keyed copy. Column 1 covers the white pixels.
  smooth_blit(rt, dst, 0, 0, 2, 2, src, -2, 0, 4, 4, true);  // shrinking
  // The source rectangle starts on the last white pixel, (1, 1), so its other three pixels lie
  // outside. Target (0, 2) is white and (3, 3) is black.
  smooth_blit(rt, dst, 0, 2, 4, 2, src, 1, 1, 2, 2, false);  // enlarging past the corner
  smooth_blit(rt, dst, 2, 0, 2, 2, src, 30000, 30000, 3, 3, false);
  EXPECT_EQ(at(dst, 0, 0), 0u);
  EXPECT_EQ(at(dst, 1, 0), WHITE);
  EXPECT_EQ(at(dst, 0, 2), WHITE);
  EXPECT_EQ(at(dst, 3, 3), 0u);
  EXPECT_EQ(at(dst, 3, 0), 0u);
}

TEST_F(SmoothBlitTest, SizesBelowOneDrawNothing) {
  const uint32_t src = make_bitmap(2, 2, WHITE);
  const uint32_t dst = make_bitmap(2, 2);
  // A target width of 0 and a source height of -1 are both refused before any pixel is touched; a
  // scale factor could not be formed from the first.
  smooth_blit(rt, dst, 0, 0, 0, 2, src, 0, 0, 2, 2, false);
  smooth_blit(rt, dst, 0, 0, 2, 2, src, 0, 0, 2, -1, false);
  EXPECT_EQ(picture(dst, 0, {}), (std::vector<std::string>{"..", ".."}));
}

// The scaled results pinned down bit for bit, as digests of the destination:
// random pictures with a key mask over every third pixel or so, scaled by
// factors that leave fractional coverage on both axes, keyed and not,
// through a clipped destination and from a source rectangle partly outside
// its bitmap. A faster way to compute the weights must give the same bytes.
struct ScaledCase {
  const char* name;
  // Sizes come before the corner, as in the initialisers below. There is no target corner, because
  // the test always copies to (1, 2).
  int32_t sw, sh, dw, dh;
  int32_t sx, sy;  // source rectangle corner (may lie outside the 40 x 30 source)
  bool keyed, clipped;
  uint64_t digest;
};

class SmoothBlitDigest : public SmoothBlitTest, public ::testing::WithParamInterface<ScaledCase> {};

// Paints the source, builds its mask, clips the target if asked and copies once. Source and target
// stay unrotated, which leaves the scale factors, the key and the clip as the things that vary.
TEST_P(SmoothBlitDigest, GivesTheSameBytes) {
  const ScaledCase& c = GetParam();
  const uint32_t src = make_bitmap(40, 30);
  // The digests depend on this seed and on the order in which the loop draws its numbers: one for
  // a magenta pixel, two for any other.
  std::mt19937 random(11);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) put(src, x, y, random() % 3 == 0 ? MAGENTA : random() & 0xFFFFFF);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  const uint32_t dst = make_bitmap(64, 48, grey(77));
  // Opens columns 3 to 42 and rows 2 to 31. The clipped enlargement is 60 x 41 at (1, 2), so it is
  // cut on the left, right and bottom.
  if (c.clipped) bitmap_set_clip(bitmap(dst), 3, 2, 40, 30);
  smooth_blit(rt, dst, 1, 2, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh, c.keyed);
  // The actual digest is printed on a mismatch. A new value belongs in the table only if the
  // change in the picture is intended.
  EXPECT_EQ(digest(dst), c.digest) << std::hex << "0x" << digest(dst);
}

// The sizes pick out distinct situations: 37 to 11 leaves fractional weights, 20 to 20 with 30 to
// 10 scales the rows only, and 30 to 17 with 5 to 23 needs the temporary bitmap.
// ShrinkPastTheSource covers columns 25 to 54 and rows -6 to 13 of a 40 x 30 source, so it leaves
// the source at the right and at the top. The names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scales, SmoothBlitDigest,
    ::testing::Values(ScaledCase{"Halve", 40, 30, 20, 15, 0, 0, false, false, 0x787519d0991996a4ull},
                      ScaledCase{"HalveKeyed", 40, 30, 20, 15, 0, 0, true, false, 0x9f8e0b1489804abcull},
                      ScaledCase{"ShrinkOddFactors", 37, 29, 11, 7, 1, 0, false, false, 0x18de05dada7ee9beull},
                      ScaledCase{"ShrinkOddFactorsKeyedClipped", 37, 29, 23, 19, 2, 1, true, true,
                                 0xd0471f5a42601fd3ull},
                      ScaledCase{"ShrinkPastTheSource", 30, 20, 13, 9, 25, -6, true, false, 0x8c19609ed4fbc204ull},
                      ScaledCase{"ShrinkRowsOnlyKeyed", 20, 30, 20, 10, 3, 0, true, false, 0xca4b05d8279f4e42ull},
                      ScaledCase{"ShrinkByThreeKeyed", 36, 27, 12, 9, 1, 2, true, false, 0x8e5ca36436ebb863ull},
                      ScaledCase{"ShrinkToOnePixel", 40, 30, 1, 1, 0, 0, true, false, 0xe144e795e577271eull},
                      ScaledCase{"Double", 20, 15, 40, 30, 5, 5, false, false, 0xf888cc2da1b53383ull},
                      ScaledCase{"EnlargeOddFactorsKeyed", 13, 11, 47, 29, 3, 2, true, false, 0x460957ae7672be6dull},
                      ScaledCase{"EnlargeKeyedClipped", 17, 9, 60, 41, 0, 0, true, true, 0xf41596f63e8be348ull},
                      ScaledCase{"EnlargePastTheSource", 10, 8, 33, 27, 35, 26, true, false, 0xa52d896aaf87d6f6ull},
                      ScaledCase{"EnlargeOneColumn", 1, 7, 9, 30, 4, 4, true, false, 0x1bcadefe89410efbull},
                      ScaledCase{"MixedDirectionsKeyed", 30, 5, 17, 23, 2, 3, true, false, 0x3dd1e119492a18eaull}),
    [](const ::testing::TestParamInfo<ScaledCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva::test
