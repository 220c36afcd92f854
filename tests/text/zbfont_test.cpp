// zbfont's writer and rasteriser: what it writes reads back through the
// runtime's own parser glyph for glyph.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/font_file.h"
#include "graphics/text_measure.h"
#include "zbfont/font_file_writer.h"
#include "zbfont/rasterise.h"

namespace orva {
namespace {

// Sends font images through the writer and the runtime's parser, then compares the parsed fonts
// with what went in. One test draws its glyphs by hand, so each packed byte can be predicted; the
// other rasterises a real typeface and checks only properties that a readable font must have. The
// glyph tables on the writing side are filled through glyph_index(), while the parsed side is
// asked by character code through font_glyph().
TEST(ZbfontWriter, GlyphsReadBackBitForBit) {
  zbfont::FontImage f;
  f.height = 9;
  f.metric = 7;
  f.flags = 6;
  zbfont::GlyphImage wide{11, 2, 12, {}};
  for (int r = 0; r < 3; ++r) {
    std::vector<bool> row(11, false);
    // Columns 8 and 10 force a second byte per row, since 11 columns do not fit in one.
    row[0] = row[8] = row[10] = true;
    row[r] = true;
    wide.rows.push_back(row);
  }
  f.glyphs[glyph_index('W')] = wide;
  f.glyphs[glyph_index(200)] = {1, 0, 3, {{true}}};
  const FontFile fonts = font_file_parse(zbfont::write_font_file({f, f}));
  ASSERT_EQ(fonts.count(), 2u);
  // The same image is written twice and the second copy is read, so the font after the first must
  // be located correctly too.
  const Font& back = *fonts.font(1);
  EXPECT_EQ(back.height, 9);
  EXPECT_EQ(back.metric, 7);
  EXPECT_EQ(back.flags, 6);
  const Glyph& w = font_glyph(back, 'W');
  ASSERT_EQ(w.rows, 3);
  EXPECT_EQ(w.width, 11);
  EXPECT_EQ(w.top, 2);
  EXPECT_EQ(w.advance, 12);
  EXPECT_EQ(w.bits[0], 0x01);  // columns 0 (and 0 again)
  EXPECT_EQ(w.bits[1], 0x05);  // columns 8 and 10
  // Each row takes two bytes, so bits[2] starts row 1; the lowest bit is the leftmost column, and
  // columns 0 and 1 give 1 + 2 = 3.
  EXPECT_EQ(w.bits[2], 0x03);  // columns 0 and 1
  EXPECT_EQ(font_glyph(back, 200).advance, 3);
  // A code that was given no glyph reads back as an empty one.
  EXPECT_EQ(font_glyph(back, 'x').advance, 0);
}

TEST(ZbfontRasterise, DejaVuSansMakesAReadableFont) {
  const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The face comes from the machine's installed fonts, so its absence skips the test and does not
  // fail it.
  if (!std::filesystem::exists(face)) GTEST_SKIP() << "no " << face;
  std::string error;
  const auto image = zbfont::rasterise_font({face, 14, 1, std::nullopt, "MACINTOSH"}, error);
  ASSERT_TRUE(image) << error;
  const FontFile fonts = font_file_parse(zbfont::write_font_file({*image}));
  const Font& f = *fonts.font(0);
  EXPECT_EQ(f.height, 14);
  EXPECT_EQ(f.flags, 1);
  const Glyph& a = font_glyph(f, 'A');
  EXPECT_GT(a.advance, 5);
  EXPECT_GT(a.rows, 6);
  EXPECT_LE(a.top + a.rows, 14);  // capitals stand on the baseline inside the box
  EXPECT_EQ(font_glyph(f, ' ').rows, 0);
  EXPECT_GT(font_glyph(f, ' ').advance, 0);
  EXPECT_GT(text_width(f, "Hello"), text_width(f, "Hi"));
  // Mac Roman 0xA5 is the bullet: it has ink.
  EXPECT_GT(font_glyph(f, 0xA5).rows, 0);

  // A missing file and a height of 0 both come back as an empty result.
  EXPECT_FALSE(zbfont::rasterise_font({"/nonexistent.ttf", 14, 0, std::nullopt, "MACINTOSH"}, error));
  EXPECT_FALSE(zbfont::rasterise_font({face, 0, 0, std::nullopt, "MACINTOSH"}, error));
}

}  // namespace
}  // namespace orva
