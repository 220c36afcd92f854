// The fonts file: character-to-glyph mapping, font and glyph metrics, and
// files whose offsets point outside what was read.
#include <gtest/gtest.h>

#include "graphics/font_file.h"
#include "text/font_file_builder.h"

namespace orva {
namespace {

using test::build_fonts_file;
using test::FontSpec;
using test::GlyphSpec;

TEST(GlyphIndex, MapsCodesToGlyphSlots) {
  struct Case {
    uint8_t code;
    uint32_t slot;
  };
  const Case cases[] = {
      {32, 0},   {65, 33},   {126, 94},  {127, 95}, {10, 95}, {0, 95}, {31, 95},  // control codes draw as code 127
      {128, 95}, {159, 95},                                                       // so do 128..159
      {160, 96}, {200, 136}, {255, 191},
  };
  for (const Case& c : cases) EXPECT_EQ(glyph_index(c.code), c.slot) << "code " << int{c.code};
}

FontSpec two_glyph_font() {
  FontSpec f;
  f.height = 11;
  f.metric = 9;
  f.flags = 5;
  f.glyphs['A'] = {9, 2, 8, {"#########", ".#.....#.", "..#...#.."}};
  f.glyphs[127] = {3, 0, 4, {"###"}};
  f.other = {1, 0, 2, {}};
  return f;
}

TEST(FontFileParse, ReadsFontAndGlyphFields) {
  const FontFile fonts = font_file_parse(build_fonts_file({two_glyph_font(), two_glyph_font()}));
  ASSERT_EQ(fonts.count(), 2u);
  const Font* f = fonts.font(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->height, 11);
  EXPECT_EQ(f->metric, 9);
  EXPECT_EQ(f->flags, 5);

  const Glyph& a = font_glyph(*f, 'A');
  EXPECT_EQ(a.width, 9);
  EXPECT_EQ(a.top, 2);
  EXPECT_EQ(a.rows, 3);
  EXPECT_EQ(a.advance, 8);
  ASSERT_NE(a.bits, nullptr);
  // Two bytes per row; bit 0 of the first byte is the leftmost pixel.
  EXPECT_EQ(a.bits[0], 0xFF);
  EXPECT_EQ(a.bits[1], 0x01);
  EXPECT_EQ(a.bits[2], 0x82);
  EXPECT_EQ(a.bits[3], 0x00);

  EXPECT_EQ(font_glyph(*f, 10).advance, 4);  // line feed draws as code 127
  EXPECT_EQ(font_glyph(*f, 'B').advance, 2);
  EXPECT_EQ(font_glyph(*f, 'B').bits, nullptr);
  EXPECT_EQ(fonts.font(2), nullptr);
}

TEST(FontFileParse, KeepsOnlyTheFontsBestFitCanMark) {
  const FontFile fonts = font_file_parse(build_fonts_file(std::vector<FontSpec>(50, two_glyph_font())));
  EXPECT_EQ(fonts.count(), MAX_FONT_SELECT);
  EXPECT_NE(fonts.font(MAX_FONT_SELECT - 1), nullptr);
}

// Damaged files: every offset that points outside the bytes read is refused.
TEST(FontFileParse, RefusesOffsetsOutsideTheFile) {
  const std::vector<uint8_t> good = build_fonts_file({two_glyph_font()});
  const uint32_t record = 6;
  const uint32_t glyph_a_entry = record + 6 + 4 * glyph_index('A');
  auto u32_at = [&](uint32_t at) {
    return uint32_t{good[at]} | uint32_t{good[at + 1]} << 8 | uint32_t{good[at + 2]} << 16 |
           uint32_t{good[at + 3]} << 24;
  };
  const uint32_t glyph_a = u32_at(glyph_a_entry);

  {  // Empty and one-byte files hold no fonts.
    EXPECT_EQ(font_file_parse({}).count(), 0u);
    EXPECT_EQ(font_file_parse({1}).count(), 0u);
  }
  {  // The offset table is cut short: the font is absent.
    const FontFile f = font_file_parse({1, 0, 6, 0});
    ASSERT_EQ(f.count(), 1u);
    EXPECT_EQ(f.font(0), nullptr);
  }
  {  // The font record lies past the end.
    std::vector<uint8_t> bad = good;
    test::put_u32(bad, 2, static_cast<uint32_t>(bad.size()) - 10);
    EXPECT_EQ(font_file_parse(bad).font(0), nullptr);
    test::put_u32(bad, 2, 0xFFFFFFFF);
    EXPECT_EQ(font_file_parse(bad).font(0), nullptr);
  }
  {  // A glyph offset past the end: that glyph is empty, the others stay.
    std::vector<uint8_t> bad = good;
    test::put_u32(bad, glyph_a_entry, 0xFFFFFFF0);
    const FontFile f = font_file_parse(bad);
    ASSERT_NE(f.font(0), nullptr);
    const Glyph& a = font_glyph(*f.font(0), 'A');
    EXPECT_EQ(a.advance, 0);
    EXPECT_EQ(a.rows, 0);
    EXPECT_EQ(a.bits, nullptr);
    EXPECT_EQ(font_glyph(*f.font(0), 127).advance, 4);
  }
  {  // A glyph whose rows run past the end keeps the whole rows present.
    std::vector<uint8_t> bad(good.begin(), good.begin() + glyph_a + 4 + 2 * 2 + 1);
    const FontFile f = font_file_parse(bad);
    ASSERT_NE(f.font(0), nullptr);
    const Glyph& a = font_glyph(*f.font(0), 'A');
    EXPECT_EQ(a.rows, 2);
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.advance, 8);
  }
  {  // A declared row count larger than the rows present is cut the same way.
    ASSERT_LT(glyph_a + 4 + 3 * 2, good.size());
    std::vector<uint8_t> bad(good.begin(), good.begin() + glyph_a + 4 + 3 * 2);  // the glyph of 'A' ends the file
    bad[glyph_a + 2] = 200;
    const FontFile f = font_file_parse(bad);
    ASSERT_NE(f.font(0), nullptr);
    EXPECT_EQ(font_glyph(*f.font(0), 'A').rows, 3);
  }
}

}  // namespace
}  // namespace orva
