// The filtered scaled copy between bitmaps laid out every way, pinned down
// bit for bit as digests of the destination: rotated and mirrored sources
// and targets (whose pixels do not lie next to each other in memory),
// clipped targets, sources partly outside their bitmap, and copies within
// one bitmap, whose pixel-by-pixel reads see the pixels already written.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "graphics/blit.h"
#include "graphics/smooth_blit.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

// One copy to pin down. In the initialisers the sizes come before the corners, the reverse of the
// order in which smooth_blit takes them. Source and target rectangles are in oriented coordinates:
// EnlargeKeyedWholeRotatedSource takes 40 x 48 from a bitmap of 48 x 40 pixels and still covers
// all of it. The target orientation has no effect when same_bitmap is set.
struct LayoutCase {
  const char* name;
  uint16_t src_orientation, dst_orientation;
  int32_t sw, sh, dw, dh;
  int32_t sx, sy, dx, dy;
  bool keyed, clipped, same_bitmap;
  uint64_t digest;
};

// Cases print as their names (not as their bytes, padding included).
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in a fixture of its own, with a new bitmap table, the initial blend level and
// nothing left from the case before.
class SmoothBlitLayout : public GraphicsTest, public ::testing::WithParamInterface<LayoutCase> {};

// Paints a random source, builds its mask, and only then sets orientations and clip. The painting
// goes to physical pixels, so the source bytes are the same for each case and only the layout, the
// rectangles and the flags differ.
TEST_P(SmoothBlitLayout, GivesTheSameBytes) {
  const LayoutCase& c = GetParam();
  const uint32_t src = make_bitmap(48, 40);
  // The standard fixes the output of mt19937, so the seed gives the same picture on every
  // platform. A magenta pixel uses one number and any other pixel two, so changing the loop order,
  // the seed or the expression shifts the rest of the picture and invalidates the digests.
  std::mt19937 random(5);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) put(src, x, y, random() % 3 == 0 ? MAGENTA : random() & 0xFFFFFF);
  // The mask marks the magenta pixels, which keyed copies then treat as transparent.
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  // Within one bitmap both handles are the same, and the copy overwrites the picture it is
  // reading. Otherwise the target starts as an even grey, so pixels left out by the key, the clip
  // or the rectangle enter the digest with a known value.
  const uint32_t dst = c.same_bitmap ? src : make_bitmap(64, 56, make_colour(77, 77, 77));
  bitmap_set_orientation(bitmap(src), c.src_orientation);
  // Without this condition the target orientation would replace the source orientation just set on
  // the same bitmap.
  if (!c.same_bitmap) bitmap_set_orientation(bitmap(dst), c.dst_orientation);
  // Clips are in oriented coordinates too, so on a rotated target this rectangle covers a
  // different block of memory.
  if (c.clipped) bitmap_set_clip(bitmap(dst), 5, 2, 30, 25);
  smooth_blit(rt, dst, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh, c.keyed);
  // The digest covers the whole target, so a stray write outside the rectangle fails as well. On a
  // mismatch the actual value is printed in hexadecimal, in the form used in the table.
  EXPECT_EQ(digest(dst), c.digest) << std::hex << "0x" << digest(dst);
}

// The ratio of the sizes decides which weights a case exercises. 29 to 17 leaves target pixels
// covering fractions of source pixels, 40 to 20 and 45 to 15 cover whole ones, 22 to 33 mixes
// neighbours, and 17 to 34 repeats single pixels. EnlargePastTheSourceCorner starts at (40, 33)
// with a size of 12 x 10 and so runs past the 48 x 40 source, while the cases at (-5, -4) begin
// before it. The cases within one bitmap have overlapping rectangles, so their digests also depend
// on the order in which pixels are read and written.
INSTANTIATE_TEST_SUITE_P(Layouts, SmoothBlitLayout,
                         ::testing::Values(LayoutCase{"FractionalRotatedSource", 1, 0, 29, 23, 17, 13, 2, 1, 1, 2, true,
                                                      false, false, 0xdb00a12c03f34850ull},
                                           LayoutCase{"FractionalMirroredSourceRotatedTarget", 4, 3, 37, 25, 23, 19, 3,
                                                      0, 2, 1, false, false, false, 0xa1ce677bce504878ull},
                                           LayoutCase{"FractionalKeyedRotatedTargetClipped", 0, 6, 41, 33, 19, 21, 1, 2,
                                                      0, 3, true, true, false, 0x999f606216cedaf6ull},
                                           LayoutCase{"HalveKeyedRotatedSource", 5, 0, 40, 36, 20, 18, 0, 2, 3, 1, true,
                                                      false, false, 0xe3cf210995c55bd7ull},
                                           LayoutCase{"ShrinkByThreeKeyedClipped", 0, 0, 45, 39, 15, 13, 1, 0, 2, 4,
                                                      true, true, false, 0xd1388b7cacb2391bull},
                                           LayoutCase{"HalveKeyedRotatedTarget", 0, 2, 32, 24, 16, 12, 4, 3, 1, 1, true,
                                                      false, false, 0x272db64415d10b65ull},
                                           LayoutCase{"FractionalWithinOneBitmap", 0, 0, 30, 24, 19, 17, 0, 0, 6, 4,
                                                      true, false, true, 0xd46c54c9e3364d01ull},
                                           LayoutCase{"EnlargeRotatedSource", 1, 0, 13, 11, 31, 29, 2, 3, 1, 2, false,
                                                      false, false, 0xc7480d6d09eb7dbaull},
                                           LayoutCase{"EnlargeMirroredSourceRotatedTargetClipped", 4, 6, 17, 9, 41, 35,
                                                      5, 1, 0, 3, false, true, false, 0xf8eb3c9f875d36e4ull},
                                           LayoutCase{"EnlargePastTheSourceCorner", 0, 0, 12, 10, 37, 31, 40, 33, 2, 2,
                                                      false, false, false, 0x6b46851acf231ba1ull},
                                           LayoutCase{"EnlargeFromLeftOfTheSource", 0, 0, 14, 12, 45, 40, -5, -4, 3, 1,
                                                      false, false, false, 0x8c07c7f25bde014eull},
                                           LayoutCase{"EnlargeThreeHalvesClipped", 0, 0, 22, 20, 33, 30, 7, 5, 1, 0,
                                                      false, true, false, 0x350bbab14963bc3eull},
                                           LayoutCase{"EnlargeWithinOneBitmap", 0, 0, 10, 8, 25, 19, 0, 0, 4, 3, false,
                                                      false, true, 0x5259fb82e71f9546ull},
                                           LayoutCase{"HalveWithinOneBitmap", 0, 0, 32, 24, 16, 12, 0, 0, 9, 5, false,
                                                      false, true, 0xa0bf28c8e04bff24ull},
                                           LayoutCase{"EnlargeKeyedRotatedSource", 1, 0, 13, 11, 31, 29, 2, 3, 1, 2,
                                                      true, false, false, 0x1d6dd7bd0d9d4c22ull},
                                           LayoutCase{"DoubleKeyedMirroredSourceRotatedTargetClipped", 4, 6, 17, 13, 34,
                                                      26, 5, 1, 0, 3, true, true, false, 0xb5735d3dea931d73ull},
                                           LayoutCase{"EnlargeKeyedWholeRotatedSource", 3, 0, 40, 48, 60, 56, 0, 0, 1,
                                                      0, true, false, false, 0x47bd1199c17b0cf4ull},
                                           LayoutCase{"EnlargeKeyedWholeSourceRotatedTarget", 0, 5, 48, 40, 56, 60, 0,
                                                      0, 2, 1, true, false, false, 0xa529bc3beebef1d4ull},
                                           LayoutCase{"EnlargeKeyedPartlyOutside", 0, 0, 14, 12, 45, 40, -5, -4, 3, 1,
                                                      true, false, false, 0x907052a3bfcea2ceull},
                                           LayoutCase{"EnlargeKeyedWithinOneBitmap", 0, 0, 10, 8, 25, 19, 0, 0, 4, 3,
                                                      true, false, true, 0xaf81227af58fb698ull},
                                           LayoutCase{"DoubleMirroredSourceRotatedTargetClipped", 4, 6, 17, 13, 34, 26,
                                                      5, 1, 0, 3, false, true, false, 0x75e6bd419522b503ull},
                                           LayoutCase{"DoubleRotatedSource", 3, 0, 20, 24, 40, 48, 10, 12, 1, 2, false,
                                                      false, false, 0xab6fef500c519c8bull}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Keyed enlarging through a blend level: the single taps go through the
// level, the mixes do not.
TEST_F(GraphicsTest, KeyedEnlargingThroughABlendLevelGivesTheSameBytes) {
  // The source is small enough for both copies to fit whole on the 64 x 56 target, so no clipping
  // takes part in the result.
  const uint32_t src = make_bitmap(24, 20);
  std::mt19937 random(7);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) put(src, x, y, random() % 3 == 0 ? MAGENTA : random() & 0xFFFFFF);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  const uint32_t dst = make_bitmap(64, 56, make_colour(77, 77, 77));
  // The level stays set for both copies. Single taps are mixed with what the target already holds,
  // which makes the digest depend on the background.
  rt.graphics.blend.set(90);
  // Enlarging by 1.5 gives single taps as well as mixes of two and four pixels.
  smooth_blit(rt, dst, 1, 2, 36, 30, src, 0, 0, 24, 20, true);
  // Exact doubling gives single taps only. This copy overlaps the first and blends over it, so
  // swapping the two calls would change the digest.
  smooth_blit(rt, dst, 3, 4, 48, 40, src, 0, 0, 24, 20, true);
  EXPECT_EQ(digest(dst), 0x866131103ef1d054ull) << std::hex << "0x" << digest(dst);
}

}  // namespace
}  // namespace orva::test
