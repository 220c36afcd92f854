/*
 * Checks stretch_blit by painting each source pixel with a colour that holds its own position,
 * stretching, and reading back which source pixel landed where. A parameterised suite pins the
 * positions chosen along one axis at a time; the other tests cover clips, the key mask, source
 * rectangles outside the bitmap, sizes of zero or below, and blending. The helpers take 0 as "not
 * written", so they need a destination made without a fill colour.
 */
#include <string>

#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

// The + 1 keeps red and green above 0 for column 0 and row 0. Both are cut to a byte, so positions
// repeat after 256.
uint32_t tag(int32_t x, int32_t y) { return make_colour(uint8_t(x + 1), uint8_t(y + 1), 100); }

class StretchBlitTest : public GraphicsTest {
 protected:
  uint32_t tagged_source(int32_t width, int32_t height) {
    const uint32_t h = make_bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) put(h, x, y, tag(x, y));
    return h;
  }
  // Source column (or row, with `rows`) copied to each destination position
  // of the first row (column); -1 where nothing was written.
  std::vector<int> source_columns(uint32_t dst, int32_t n, bool rows = false) {
    std::vector<int> got;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t c = rows ? at(dst, 0, i) : at(dst, i, 0);
      // Undoes the + 1 of tag(): red 3 reads back as column 2.
      got.push_back(c == 0 ? -1 : (rows ? colour_green(c) : colour_red(c)) - 1);
    }
    return got;
  }
};

struct AxisCase {
  int32_t source, destination;
  std::vector<int> columns;
};
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.source << " to " << c.destination; }

class StretchAxisTest : public StretchBlitTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(StretchAxisTest, ChoosesSourceColumnsAndRowsByTheErrorTerm) {
  const AxisCase& c = GetParam();
  const uint32_t src = tagged_source(c.source, c.source);
  const uint32_t wide = make_bitmap(c.destination, 1);
  // One row to one row, so only the columns are scaled. The second call swaps the axes and must
  // give the same list.
  stretch_blit(rt, wide, 0, 0, c.destination, 1, src, 0, 0, c.source, 1, false);
  EXPECT_EQ(source_columns(wide, c.destination), c.columns);
  const uint32_t tall = make_bitmap(1, c.destination);
  stretch_blit(rt, tall, 0, 0, 1, c.destination, src, 0, 0, 1, c.source, false);
  EXPECT_EQ(source_columns(tall, c.destination, true), c.columns);
}

// Enlarging repeats positions and shrinking skips some: 4 to 2 takes 1 and 3, the later of each
// pair, not 0 and 2.
INSTANTIATE_TEST_SUITE_P(Lengths, StretchAxisTest,
                         ::testing::Values(AxisCase{2, 4, {0, 0, 1, 1}}, AxisCase{4, 2, {1, 3}}, AxisCase{5, 2, {1, 4}},
                                           AxisCase{3, 7, {0, 0, 0, 1, 1, 2, 2}}, AxisCase{7, 3, {1, 3, 6}},
                                           AxisCase{1, 3, {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<AxisCase>& info) {
                           return std::to_string(info.param.source) + "_to_" + std::to_string(info.param.destination);
                         });

TEST_F(StretchBlitTest, DoublingRepeatsEachPixelInATwoByTwoBlock) {
  const uint32_t src = tagged_source(2, 2);
  const uint32_t dst = make_bitmap(4, 4);
  stretch_blit(rt, dst, 0, 0, 4, 4, src, 0, 0, 2, 2, false);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(at(dst, x, y), tag(x / 2, y / 2));
}

TEST_F(StretchBlitTest, EqualSizesAreAPlainBlitWithItsSourceClip) {
  const uint32_t src = tagged_source(4, 4);
  // The clip leaves out columns 2 and 3, so (2, 0) keeps its 0 while (1, 3) is copied.
  bitmap_set_clip(bitmap(src), 0, 0, 2, 4);
  const uint32_t dst = make_bitmap(4, 4);
  stretch_blit(rt, dst, 0, 0, 4, 4, src, 0, 0, 4, 4, false);
  EXPECT_EQ(at(dst, 1, 3), tag(1, 3));
  EXPECT_EQ(at(dst, 2, 0), 0u);
}

TEST_F(StretchBlitTest, HonoursTheDestinationClipAndTheKeyMaskButNotTheSourceClip) {
  const uint32_t src = tagged_source(2, 1);
  put(src, 1, 0, MAGENTA);
  bitmap_build_mask(rt, src, MAGENTA, MAGENTA);
  bitmap_set_clip(bitmap(src), 0, 0, 1, 1);
  const uint32_t dst = make_bitmap(6, 1, WHITE);
  bitmap_set_clip(bitmap(dst), 1, 0, 4, 1);
  stretch_blit(rt, dst, 0, 0, 6, 1, src, 0, 0, 2, 1, false);
  // 2 to 6 gives aaammm, and the destination clip keeps positions 1 to 4. The m pixels come from
  // column 1, which the source clip excludes.
  EXPECT_EQ(picture(dst, WHITE, {{tag(0, 0), 'a'}, {MAGENTA, 'm'}}), (std::vector<std::string>{".aamm."}));
  // Without repainting, the m pixels of the first call would still show where the masked call
  // skips them.
  paint_all(dst, WHITE);
  stretch_blit(rt, dst, 0, 0, 6, 1, src, 0, 0, 2, 1, true);
  EXPECT_EQ(picture(dst, WHITE, {{tag(0, 0), 'a'}, {MAGENTA, 'm'}}), (std::vector<std::string>{".aa..."}));
}

TEST_F(StretchBlitTest, SourceRectangleOutsideTheBitmapReadsNothingOutside) {
  const uint32_t src = tagged_source(3, 3);
  const uint32_t dst = make_bitmap(8, 8, WHITE);
  stretch_blit(rt, dst, 0, 0, 8, 8, src, -2, -2, 6, 6, false);
  // Its destination is only the top-left 2 by 2 block, so of the checks below just (0, 0) bears on
  // it.
  stretch_blit(rt, dst, 0, 0, 2, 2, src, 1, 1, 30000, 30000, false);
  // Enlarging 6 to 8 visits source positions 0 1 1 2 3 4 4 5, less 2.
  EXPECT_EQ(at(dst, 0, 0), WHITE);  // source (-2, -2) lies outside
  // Column -1 is outside although row 0 is inside: one bad axis is enough to skip a pixel.
  EXPECT_EQ(at(dst, 1, 3), WHITE);
  EXPECT_EQ(at(dst, 3, 3), tag(0, 0));
  EXPECT_EQ(at(dst, 5, 5), tag(2, 2));
  EXPECT_EQ(at(dst, 7, 7), WHITE);  // source (3, 3) lies outside
}

TEST_F(StretchBlitTest, ZeroOrNegativeSizesDrawNothing) {
  const uint32_t src = tagged_source(2, 2);
  const uint32_t dst = make_bitmap(4, 4);
  // Naming std::tuple once fixes the element type, and the bare braces convert to it. Each entry
  // has a single bad size.
  for (auto [dw, dh, sw, sh] : {std::tuple{0, 4, 2, 2}, {4, 4, 2, 0}, {-4, 4, 2, 2}, {4, -4, 2, 2}, {4, 4, 2, -2}}) {
    stretch_blit(rt, dst, 0, 0, dw, dh, src, 0, 0, sw, sh, false);
  }
  EXPECT_EQ(picture(dst, 0, {}), (std::vector<std::string>{"....", "....", "....", "...."}));
}

TEST_F(StretchBlitTest, BlendsEveryWrite) {
  const uint32_t src = make_bitmap(1, 1, WHITE);
  const uint32_t dst = make_bitmap(2, 2);
  rt.graphics.blend.set(128);
  stretch_blit(rt, dst, 0, 0, 2, 2, src, 0, 0, 1, 1, false);
  // White at blend 128 over 0 gives about half of 255. A pixel blended twice would come out
  // brighter.
  EXPECT_EQ(at(dst, 1, 1), make_colour(127, 127, 127));
}

}  // namespace
}  // namespace orva::test
