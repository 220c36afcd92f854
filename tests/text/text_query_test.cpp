// Measuring, the text-style stack, best-fit font choice and the width-table
// export, on a small fonts file built here.
#include <gtest/gtest.h>

#include <array>

#include "graphics/text_font_query.h"
#include "graphics/text_measure.h"
#include "graphics/text_styles.h"
#include "text/font_file_builder.h"

namespace orva {
namespace {

using test::build_fonts_file;
using test::FontSpec;

// Builds fonts whose widths can be added up by hand, writes them into the bytes of a fonts file,
// parses those and puts questions with known answers to the result. In each font 'A' advances 8
// but has 9 columns of ink, the glyph of 127 advances 5, and the other codes advance by whatever
// the test picks. Because the ink of 'A' is wider than its advance, a test can tell which of the
// two was counted. The style-stack tests need no font and work on a bare TextState.
FontSpec font_of(uint16_t height, uint16_t flags, uint8_t advance) {
  FontSpec f;
  f.height = height;
  f.metric = static_cast<uint16_t>(height - 2);
  f.flags = flags;
  f.glyphs['A'] = {9, 0, 8, {"#########"}};
  f.glyphs[127] = {2, 0, 5, {"##"}};
  f.other = {static_cast<uint8_t>(advance - 1), 0, advance, {}};
  return f;
}

// With the flag set, the last glyph counts by its ink instead of its advance: "AA" is 8 + 8 = 16
// in the plain font and 8 + 9 = 17 in the other.
TEST(TextExtent, SumsAdvancesAndUsesInkWidthOfLastWithFlagBit2) {
  const FontFile fonts = font_file_parse(build_fonts_file({font_of(12, 0, 6), font_of(12, FONT_FLAG_INK_LAST, 6)}));
  const Font& plain = *fonts.font(0);
  const Font& ink_last = *fonts.font(1);
  EXPECT_EQ(text_width(plain, "AA"), 16);
  EXPECT_EQ(text_width(ink_last, "AA"), 17);
  EXPECT_EQ(text_width(ink_last, "A"), 9);
  EXPECT_EQ(text_width(ink_last, ""), 0);
  EXPECT_EQ(text_width(plain, "A\nA"), 8 + 5 + 8);  // line feed: glyph of 127, no line break
  // The three values are width, height and metric: 6 + 6 = 12, then 12, then 12 - 2 = 10.
  EXPECT_EQ(text_extent_in(&plain, "xy"), (TextExtent{12, 12, 10}));
  EXPECT_EQ(text_extent_in(fonts.font(7), "xy"), TextExtent{});  // no such font
}

TEST(TextExtent, WidthWrapsIn16Bits) {
  const FontFile fonts = font_file_parse(build_fonts_file({font_of(12, 0, 200)}));
  const std::string long_text(400, 'x');  // 80000 pixels
  // 400 glyphs of 200 pixels overflow the 16-bit width, which leaves 14464; the width is not
  // clamped to 65535.
  EXPECT_EQ(text_width(*fonts.font(0), long_text), 80000 - 65536);
}

TEST(TextStyles, PushAndPopFiftyTimesReturnsToTheFirstPush) {
  TextState text;
  // The first 47 pushes fill entries 0 to 46; those of i = 47, 48 and 49 all land in entry 47, so
  // the last one stays there.
  for (int i = 0; i < 50; ++i) {
    set_text_style(text, i, static_cast<uint32_t>(100 + i), static_cast<uint16_t>(i));
    push_text_style(text);
  }
  EXPECT_EQ(text.depth, TEXT_STYLE_STACK_SIZE - 1);
  // Pushes beyond the last entry overwrote it.
  EXPECT_EQ(text.stack[47], (TextStyle{49, 149, 49}));
  // 47 pops bring the depth down to 0; the remaining three load entry 0 again, which still holds
  // the first push.
  for (int i = 0; i < 50; ++i) pop_text_style(text);
  EXPECT_EQ(text.depth, 0u);
  EXPECT_EQ(text.style, (TextStyle{0, 100, 0}));
}

TEST(TextStyles, PopAtDepthZeroLoadsEntryZero) {
  TextState text;
  set_text_style(text, -1, 0xFF, 3);
  push_text_style(text);
  pop_text_style(text);
  set_text_style(text, 5, 6, 7);
  // Popping leaves the entry in place, so this second pop replaces {5, 6, 7} with the style pushed
  // first.
  pop_text_style(text);
  EXPECT_EQ(text.depth, 0u);
  EXPECT_EQ(text.style, (TextStyle{-1, 0xFF, 3}));
}

TEST(FontBestFit, PrefersTheHighestExactMatchThenTheHighestPartialOne) {
  struct Case {
    const char* what;
    std::array<uint16_t, 3> flags;  // of the fonts of heights 10, 12, 14
    uint16_t max_width;
    uint16_t max_height;
    uint16_t style;
    uint16_t expected;
  };
  // "abc" is 3 x 5 = 15 wide in all three fonts here, so a width limit of 100 leaves the choice to
  // height and flags, and a limit of 10 rules out every font.
  const Case cases[] = {
      {"exact style, heights 10 and 12 fit", {0, 0, 0}, 100, 13, 0, 1},
      {"font 1 matches bit 0 only, font 0 exactly", {0, 2, 0}, 100, 13, 0, 0},
      {"only partial matches: the highest", {4, 2, 0}, 100, 13, 0, 1},
      {"bit 0 differs: never chosen", {1, 0, 1}, 100, 20, 0, 1},
      {"bit 0 requested", {1, 0, 1}, 100, 20, 1, 2},
      {"too wide in every font: font 0", {0, 0, 0}, 10, 20, 0, 0},
      {"nothing low enough: font 0", {0, 0, 0}, 100, 9, 0, 0},
      {"height equal to the limit fits", {0, 0, 0}, 100, 14, 0, 2},
  };
  for (const Case& c : cases) {
    const FontFile fonts = font_file_parse(
        build_fonts_file({font_of(10, c.flags[0], 5), font_of(12, c.flags[1], 5), font_of(14, c.flags[2], 5)}));
    EXPECT_EQ(font_best_fit(fonts, "abc", c.max_width, c.max_height, c.style), c.expected) << c.what;
  }
}

TEST(FontBestFit, MeasuresTheTextInEachFont) {
  // "AA" is 16 wide in every font, "abc" 3 x advance: 15, 18, 21.
  const FontFile fonts = font_file_parse(build_fonts_file({font_of(10, 0, 5), font_of(12, 0, 6), font_of(14, 0, 7)}));
  EXPECT_EQ(font_best_fit(fonts, "abc", 18, 100, 0), 1);
  EXPECT_EQ(font_best_fit(fonts, "abc", 21, 100, 0), 2);
  // Even font 0 needs 15 pixels; it is the fallback and is returned without fitting.
  EXPECT_EQ(font_best_fit(fonts, "abc", 14, 100, 0), 0);
  EXPECT_EQ(font_best_fit(FontFile{}, "abc", 100, 100, 0), 0);
}

TEST(FontQuery, MetricsAndWidthTable) {
  const FontFile fonts = font_file_parse(build_fonts_file({font_of(10, 0, 5), font_of(12, 0, 6)}));
  EXPECT_EQ(font_metrics(fonts, 1), (FontQueryResult{1, 12, 10}));
  // An unknown index is handed back as asked, with zero height and metric.
  EXPECT_EQ(font_metrics(fonts, 9), (FontQueryResult{9, 0, 0}));

  // The two extra bytes stand behind the span passed in and show a write past its end.
  std::array<uint8_t, WIDTH_TABLE_BYTES + 2> table;
  table.fill(0xAA);
  font_export_widths(fonts, 1, std::span<uint8_t>(table.data(), WIDTH_TABLE_BYTES));
  EXPECT_EQ(table[2 * 'A'], 8);      // advance
  EXPECT_EQ(table[2 * 'A' + 1], 9);  // width
  EXPECT_EQ(table[2 * 'b'], 6);
  EXPECT_EQ(table[2 * 'b' + 1], 5);
  for (int code : {0, 10, 31, 127, 128, 159}) {
    EXPECT_EQ(table[2 * code], 5) << code;  // the glyph of 127
    EXPECT_EQ(table[2 * code + 1], 2) << code;
  }
  EXPECT_EQ(table[2 * 255], 6);
  EXPECT_EQ(table[WIDTH_TABLE_BYTES], 0xAA);  // nothing past the table

  // Room for part of the table only: what fits is written, nothing more.
  std::array<uint8_t, 4> small{};
  small.fill(0xAA);
  font_export_widths(fonts, 1, std::span<uint8_t>(small.data(), 3));
  // Three bytes hold the advance and width of code 0 and the advance of code 1, so an entry may be
  // cut in half.
  EXPECT_EQ(small[0], 5);
  EXPECT_EQ(small[2], 5);
  EXPECT_EQ(small[3], 0xAA);
}

}  // namespace
}  // namespace orva
