/*
 * Draws lines, polylines and single pixels into bitmaps a few pixels wide and compares them with
 * rows of characters written out by hand. The 32-bit line pattern belongs to the runtime's
 * graphics state, not to a bitmap: a line takes its bits from the top and leaves it rotated by the
 * pixels it visited inside the clip, so the next line carries on from there. Tests of the pattern
 * therefore set it before drawing and read it back after. Each test has a runtime of its own, so
 * pattern, clip and blend level do not carry over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/drawing.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

using LinesTest = GraphicsTest;

TEST_F(LinesTest, PatternDrawsItsSetBitsAndCarriesOnIntoTheNextLine) {
  const uint32_t h = make_bitmap(16, 2);
  set_line_pattern(rt.graphics, 0xF0F0F0F0);
  draw_line(rt, h, 0, 0, 15, 0, WHITE);
  // Sixteen pixels rotate the pattern by 16 bits, which maps 0xF0F0F0F0 onto itself.
  EXPECT_EQ(rt.graphics.line_pattern, 0xF0F0F0F0u);
  draw_line(rt, h, 0, 1, 3, 1, WHITE);
  EXPECT_EQ(picture(h, 0, {{WHITE, '#'}}), (std::vector<std::string>{"####....####....", "####............"}));
  // The four pixels of the second line rotate it by 4 more, giving 0x0F0F0F0F. Setting a new
  // pattern returns that old one.
  EXPECT_EQ(set_line_pattern(rt.graphics, LINE_PATTERN_SOLID), 0x0F0F0F0Fu);
}

TEST_F(LinesTest, PixelsOutsideTheClipUseNoPatternBits) {
  const uint32_t h = make_bitmap(8, 1);
  // The clip is a corner and a size, so columns 2 to 7 are open. Had columns 0 and 1 used up the
  // two set bits, the line would be blank.
  bitmap_set_clip(bitmap(h), 2, 0, 6, 1);
  set_line_pattern(rt.graphics, 0xC0000000);  // two pixels on, then off
  draw_line(rt, h, 0, 0, 7, 0, WHITE);
  EXPECT_EQ(picture(h, 0, {{WHITE, '#'}}), (std::vector<std::string>{"..##...."}));
  // Six pixels inside the clip advanced the pattern by six.
  EXPECT_EQ(rt.graphics.line_pattern, 0x00000030u);
}

TEST_F(LinesTest, ZeroLengthLineDrawsItsPixelWhateverThePattern) {
  const uint32_t h = make_bitmap(3, 3);
  // An empty pattern would suppress any pixel that consulted it, so the one drawn shows that a
  // line of length zero does not.
  set_line_pattern(rt.graphics, 0);
  draw_line(rt, h, 1, 1, 1, 1, WHITE);
  EXPECT_EQ(get_pixel(rt, h, 1, 1), WHITE);
  EXPECT_EQ(rt.graphics.line_pattern, 0u);
}

struct LineCase {
  const char* name;
  int32_t x1, y1, x2, y2;
  std::vector<std::string> expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineShapes : public GraphicsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineShapes, DrawsTheBresenhamPixels) {
  const LineCase& c = GetParam();
  const uint32_t h = make_bitmap(6, 4);
  // No pattern is set here: the cases rely on the solid pattern that a new runtime starts with.
  draw_line(rt, h, c.x1, c.y1, c.x2, c.y2, WHITE);
  EXPECT_EQ(picture(h, 0, {{WHITE, '#'}}), c.expected);
}

// Where the ideal line falls halfway between two rows, the pixel stays on the side of the starting
// point: ShallowReversed starts on row 1 and keeps column 2 there. DiagonalCrossingTheEdge starts
// at (-2, 0) and must enter at (0, 1), so clipping may drop pixels but must not restart the
// stepping at the edge.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineShapes,
    ::testing::Values(LineCase{"Shallow", 0, 0, 5, 2, {"##....", "..##..", "....##", "......"}},
                      LineCase{"ShallowReversed", 4, 1, 0, 0, {"##....", "..###.", "......", "......"}},
                      LineCase{"Steep", 0, 0, 2, 3, {"#.....", ".#....", ".#....", "..#..."}},
                      LineCase{"Diagonal", 0, 3, 3, 0, {"...#..", "..#...", ".#....", "#....."}},
                      LineCase{"VerticalUpClipped", 4, 9, 4, 2, {"......", "......", "....#.", "....#."}},
                      LineCase{"HorizontalPastBothEdges", -3, 1, 20, 1, {"......", "######", "......", "......"}},
                      LineCase{"OffTheBitmap", -5, -1, -1, -3, {"......", "......", "......", "......"}},
                      LineCase{"DiagonalCrossingTheEdge", -2, 0, 4, 3, {"......", "##....", "..##..", "....#."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinesTest, PolylineDrawsCountMinusOneSegmentsAndVisitsSharedPointsTwice) {
  const uint32_t h = make_bitmap(4, 4);
  const int16_t points[] = {0, 0, 3, 0, 3, 3};
  uint8_t bytes[sizeof points];
  // The polyline takes raw bytes with their length, x before y in 16-bit values, as it would find
  // them in a program's memory.
  std::memcpy(bytes, points, sizeof points);
  // Pattern 1110 1110 ...: the shared corner (3, 0) is visited as the end of
  // the first segment (bit 3: off) and again as the start of the second.
  set_line_pattern(rt.graphics, 0xEEEEEEEE);
  draw_polyline(rt, h, 3, bytes, sizeof bytes, WHITE);
  // The second segment takes bits 1110 for rows 0 to 3, which turns the corner on and leaves (3,
  // 3) off.
  EXPECT_EQ(picture(h, 0, {{WHITE, '#'}}), (std::vector<std::string>{"####", "...#", "...#", "...."}));
  paint_all(h, 0);
  // One point or none makes no segment, so not even a lone pixel appears.
  draw_polyline(rt, h, 1, bytes, sizeof bytes, WHITE);
  draw_polyline(rt, h, 0, bytes, sizeof bytes, WHITE);
  EXPECT_EQ(picture(h, 0, {}), (std::vector<std::string>{"....", "....", "....", "...."}));
}

TEST_F(LinesTest, PolylineNeverReadsPastItsPoints) {
  const uint32_t h = make_bitmap(4, 4);
  const int16_t points[] = {0, 0, 3, 3};
  uint8_t bytes[sizeof points];
  std::memcpy(bytes, points, sizeof points);
  // The count claims 60000 points but the buffer holds two. The length has to bound the reading,
  // and the one complete segment is still drawn up to (3, 3).
  draw_polyline(rt, h, 60000, bytes, sizeof bytes, WHITE);
  EXPECT_EQ(get_pixel(rt, h, 3, 3), WHITE);
}

TEST_F(LinesTest, SetPixelIgnoresThePatternAndGetPixelIgnoresTheClip) {
  const uint32_t h = make_bitmap(5, 5);
  set_line_pattern(rt.graphics, 0);
  set_pixel(rt, h, 2, 2, 0x00332211);
  // Colours carry red in the low byte and blue in the third, so 0x00332211 stores red 0x11 and
  // blue 0x33.
  EXPECT_EQ(physical(h, 2, 2)[PIXEL_RED], 0x11);
  EXPECT_EQ(physical(h, 2, 2)[PIXEL_BLUE], 0x33);
  EXPECT_EQ(rt.graphics.line_pattern, 0u);
  bitmap_set_clip(bitmap(h), 0, 0, 1, 1);
  // (2, 3) is outside the 1 x 1 clip, so the write is dropped. Reads are bounded by the bitmap
  // alone and give nullopt beyond it.
  set_pixel(rt, h, 2, 3, WHITE);
  EXPECT_EQ(get_pixel(rt, h, 2, 3), 0u);
  EXPECT_EQ(get_pixel(rt, h, 2, 2), 0x00332211u);
  EXPECT_EQ(get_pixel(rt, h, 5, 0), std::nullopt);
  EXPECT_EQ(get_pixel(rt, h, 0, -1), std::nullopt);
}

TEST_F(LinesTest, DrawingNeverWritesTheSpareByte) {
  const uint32_t h = make_bitmap(6, 6);
  set_spare_bytes(h, 0xA5);
  // The same shapes go through blending at level 100 and then through plain writes at level 0, so
  // both ways of storing a pixel have to leave the spare byte alone.
  rt.graphics.blend.set(100);
  fill_rect(rt, h, 0, 0, 6, 6, WHITE, RED);
  draw_ellipse(rt, h, 0, 0, 6, 6, GREEN, BLUE);
  draw_line(rt, h, 0, 5, 5, 0, WHITE);
  rt.graphics.blend.set(0);
  fill_rect(rt, h, 0, 0, 6, 6, WHITE, RED);
  EXPECT_TRUE(spare_bytes_are(h, 0xA5));
}

}  // namespace
}  // namespace orva::test
