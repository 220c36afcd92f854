/*
 * Checks fill_rect for its geometry, its frame and its mixing with the pixels already there. The
 * table cases draw on an empty 7 x 6 bitmap and compare it with a picture in text. The later tests
 * look at blending where frame edges meet, at a rotated bitmap and at the arithmetic of the blend
 * level. Line pattern and blend level are both read from rt.graphics, so they have to be set
 * before the call they are meant for.
 */
#include <gtest/gtest.h>

#include "graphics/drawing.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

// Corners are given as they are passed, in no fixed order. COLOUR_NONE leaves out the fill or the
// frame, and the pictures must have six rows of seven characters to match the bitmap.
struct FillCase {
  const char* name;
  int32_t x1, y1, x2, y2;
  uint32_t fill, frame;
  uint32_t pattern;
  std::vector<std::string> expected;  // 'f' fill (green), 'o' frame (red)
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillRectTest : public GraphicsTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillRectTest, FillsAndFramesWhatTheCornersSay) {
  const FillCase& c = GetParam();
  const uint32_t h = make_bitmap(7, 6);
  // Set in all cases, though only the frame is drawn with it; the solid pattern gives an unbroken
  // ring.
  set_line_pattern(rt.graphics, c.pattern);
  fill_rect(rt, h, c.x1, c.y1, c.x2, c.y2, c.fill, c.frame);
  EXPECT_EQ(picture(h, 0, {{GREEN, 'f'}, {RED, 'o'}}), c.expected);
}

// The larger corner is exclusive: FrameRingAroundFill goes from 1 to 6 and covers 1 to 5, with the
// frame on the outermost of those pixels and the fill inside it. With no fill colour the inside
// keeps what it had, as the hole in FrameOnly shows.
INSTANTIATE_TEST_SUITE_P(Rectangles, FillRectTest,
                         ::testing::Values(FillCase{"CornersInAnyOrder",
                                                    5,
                                                    5,
                                                    1,
                                                    1,
                                                    GREEN,
                                                    COLOUR_NONE,
                                                    LINE_PATTERN_SOLID,
                                                    {".......", ".ffff..", ".ffff..", ".ffff..", ".ffff..", "......."}},
                                           FillCase{"FrameRingAroundFill",
                                                    1,
                                                    1,
                                                    6,
                                                    6,
                                                    GREEN,
                                                    RED,
                                                    LINE_PATTERN_SOLID,
                                                    {".......", ".ooooo.", ".offfo.", ".offfo.", ".offfo.", ".ooooo."}},
                                           FillCase{"FrameOnly",
                                                    0,
                                                    0,
                                                    3,
                                                    3,
                                                    COLOUR_NONE,
                                                    RED,
                                                    LINE_PATTERN_SOLID,
                                                    {"ooo....", "o.o....", "ooo....", ".......", ".......", "......."}},
                                           FillCase{"FrameUsesThePattern",
                                                    0,
                                                    0,
                                                    4,
                                                    3,
                                                    COLOUR_NONE,
                                                    RED,
                                                    0xAAAAAAAA,
                                                    // Bits 1010... over 4 + 3 + 4 + 3 pixels: top x 0..3 on off on off;
                                                    // right y 0..2 on off on; bottom x 3..0 off on off on; left y 2..0
                                                    // off on off.
                                                    {"o.oo...", "o......", "o.oo...", ".......", ".......", "......."}},
                                           FillCase{"ClippedByTheBitmap",
                                                    -3,
                                                    -3,
                                                    2,
                                                    2,
                                                    GREEN,
                                                    COLOUR_NONE,
                                                    LINE_PATTERN_SOLID,
                                                    {"ff.....", "ff.....", ".......", ".......", ".......", "......."}},
                                           FillCase{
                                               "NoColours",
                                               0,
                                               0,
                                               7,
                                               6,
                                               COLOUR_NONE,
                                               COLOUR_NONE,
                                               LINE_PATTERN_SOLID,
                                               {".......", ".......", ".......", ".......", ".......", "......."}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicsTest, FrameCornersAreBlendedTwice) {
  const uint32_t h = make_bitmap(3, 3);
  rt.graphics.blend.set(128);
  // The frame is drawn as four edges that share their corner pixels, so a corner is blended a
  // second time over its own first result, while a pixel in the middle of an edge is blended once.
  fill_rect(rt, h, 0, 0, 3, 3, COLOUR_NONE, WHITE);
  // Once: (0 * 128 + 255 * 127 + 127) / 255 = 127; twice:
  // (127 * 128 + 255 * 127 + 127) / 255 = 191.
  EXPECT_EQ(colour_red(at(h, 1, 0)), 127);
  EXPECT_EQ(colour_red(at(h, 0, 0)), 191);
  EXPECT_EQ(colour_red(at(h, 2, 2)), 191);
}

TEST_F(GraphicsTest, FillFollowsTheOrientation) {
  const uint32_t h = make_bitmap(4, 2);
  bitmap_set_orientation(bitmap(h), 3);  // logical 2 x 4, (x, y) at (H-1-y, x)
  // The fill covers logical x = 0 and y = 0 to 2. With H = 4, (0, 0) goes to (3, 0), (0, 1) to (2,
  // 0) and (0, 2) to (1, 0), so a vertical strip appears as the right part of the top row.
  fill_rect(rt, h, 0, 0, 1, 3, GREEN, COLOUR_NONE);
  EXPECT_EQ(picture(h, 0, {{GREEN, 'f'}}), (std::vector<std::string>{".fff", "...."}));
}

// The blend of every pair of bytes at a few levels, through a fill (per
// pixel writes) and through the formula.
TEST_F(GraphicsTest, BlendLevelMixesEveryByteExactly) {
  // Setting a level returns the one it replaces, so the first call gives the initial 0 and the
  // second gives 128.
  EXPECT_EQ(rt.graphics.blend.set(128), 0);
  EXPECT_EQ(rt.graphics.blend.set(0), 128);
  // The two weights add up to 255, and the first one belongs to the old pixel: (0 * 128 + 255 *
  // 127 + 127) / 255 = 127.
  EXPECT_EQ(blend_byte(0, 255, BlendLevel{128, 127}), 127);
  const uint32_t h = make_bitmap(256, 1);
  for (int level : {1, 77, 128, 254, 255}) {
    // Steps of 15 reach both 0 and 255, as 255 = 17 * 15.
    for (int src = 0; src < 256; src += 15) {
      // The row is rebuilt for each source byte because the fill overwrites it. Red counts up and
      // green counts down, so both channels meet all 256 old values, but in opposite order.
      for (int x = 0; x < 256; ++x) put(h, x, 0, make_colour(uint8_t(x), uint8_t(255 - x), uint8_t(x)));
      rt.graphics.blend.set(uint8_t(level));
      fill_rect(rt, h, 0, 0, 256, 1, make_colour(uint8_t(src), uint8_t(src), 0), COLOUR_NONE);
      // The level applies to the fill alone and is cleared before the next row is put in place.
      rt.graphics.blend.set(0);
      for (int x = 0; x < 256; ++x) {
        // Adding 127 before the division rounds to the nearest integer: level 77 with x = 0 and
        // src = 15 gives (15 * 178 + 127) / 255 = 10, from an exact 10.47. At level 255 the source
        // has weight 0 and the result is x itself.
        const int expected_red = (x * level + src * (255 - level) + 127) / 255;
        const int expected_green = ((255 - x) * level + src * (255 - level) + 127) / 255;
        ASSERT_EQ(colour_red(at(h, x, 0)), expected_red) << level << " " << src << " " << x;
        ASSERT_EQ(colour_green(at(h, x, 0)), expected_green);
      }
    }
  }
}

}  // namespace
}  // namespace orva::test
