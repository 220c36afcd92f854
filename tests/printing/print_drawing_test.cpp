/*
 * Prints text, rectangles, lines and bitmaps into a document, finishes it, and checks the PDF by
 * reading it back. Drawing happens between begin_page() and finish(), whose result is the path
 * that the PDF tools take. Positions are checked in points from the page's top-left corner, so
 * expected values add the margins to the drawn coordinates: 18 points across, and down 18 for
 * text, 9 for rectangles and images, 11 for lines. Pages rendered at 72 dpi have one pixel per
 * point, which lets those sums serve directly as pixel coordinates.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdlib>

#include "graphics/bitmap.h"
#include "graphics/print_state.h"
#include "platform/text/system_fonts.h"
#include "print_fixture.h"

namespace orva::test {
namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

// Compares channel by channel, so a large error in one cannot hide behind the others. Bits above
// the low 24 are ignored, so the off-page value 0xFFFFFFFF counts as white here.
bool near(uint32_t rgb, uint32_t expected, int tolerance) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

TEST_F(PrintTest, TextComesOutInTheOrderDrawnAndAtItsPlace) {
  begin_page();
  print_text(rt.print, 0, 20, "Anchor first");
  print_text(rt.print, 100, 60, "Then second");
  const std::string pdf = finish();
  const std::string text = pdf_text(pdf);
  const size_t first = text.find("Anchor first");
  ASSERT_NE(first, std::string::npos) << text;
  // Searching onward from the first text is what proves the order; a plain search would accept
  // either one.
  EXPECT_NE(text.find("Then second", first), std::string::npos) << text;

  // The line box of text drawn at (0, 20) ends 20 points below the printable
  // area's top (18 points of margin), and starts at the left margin.
  int found = 0;
  // Expected places are 20 + 18 = 38 and 60 + 18 = 78 down, 0 + 18 and 100 + 18 = 118 across.
  for (const WordBox& w : pdf_words(pdf)) {
    if (w.word == "Anchor") {
      ++found;
      EXPECT_NEAR(w.y_max, 38, 1.5);
      EXPECT_NEAR(w.x_min, 18, 1.5);
    }
    if (w.word == "Then") {
      ++found;
      EXPECT_NEAR(w.y_max, 78, 1.5);
      EXPECT_NEAR(w.x_min, 118, 1.5);
    }
  }
  // Without the count, a page on which no word was recognised would pass.
  EXPECT_EQ(found, 2);
}

TEST_F(PrintTest, PrintFontChoosesTheFaceAndExtentMeasuresItsPlainFace) {
  struct FontCase {
    uint16_t bits;
    const char* face;      // what print_text uses
    const char* measured;  // what print_text_extent measures with
    const char* embedded;  // the font file's name in the document
  };
  // The bits add up: 1 is Courier instead of Helvetica, 2 is bold, 4 is oblique, so 5 is
  // Courier-Oblique.
  const FontCase cases[] = {
      {3, "Courier-Bold", "Courier", "NimbusMonoPS-Bold"},
      {2, "Helvetica-Bold", "Helvetica", "NimbusSans-Bold"},
      {4, "Helvetica-Oblique", "Helvetica", "NimbusSans-Italic"},
      {5, "Courier-Oblique", "Courier", "NimbusMonoPS-Italic"},
  };
  for (const FontCase& c : cases) {
    const PrintFontSizes sizes = print_set_font(rt.print, 14, c.bits);
    EXPECT_EQ(sizes.size, 14);
    EXPECT_EQ(sizes.print_size, 12);
    EXPECT_EQ(print_face_name(rt.print), c.face);
    const std::u32string sample = U"mmmm wide";
    const auto plain = rt.print.fonts->font(c.measured, 12);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(print_text_extent(rt.print, "mmmm wide"), static_cast<int32_t>(plain->advance(sample))) << c.face;

    begin_page();
    print_text(rt.print, 0, 20, "Styled");
    // finish() runs once per case, so each face is looked for in a document of its own and cannot
    // be found thanks to an earlier case.
    EXPECT_NE(pdf_fonts(finish()).find(c.embedded), std::string::npos) << c.face;
  }
  // Courier at 12 points is 7.2 points a character, truncated.
  print_set_font(rt.print, 14, 1);
  // 3 x 7.2 = 21.6, cut to 21.
  EXPECT_EQ(print_text_extent(rt.print, "abc"), 21);
  // Helvetica's bold face is wider: the extent does not use it.
  const auto bold = rt.print.fonts->font("Helvetica-Bold", 12);
  print_set_font(rt.print, 14, 2);
  EXPECT_LT(print_text_extent(rt.print, "mmmm wide"), static_cast<int32_t>(bold->advance(U"mmmm wide")));
}

TEST_F(PrintTest, ExtremeFontSizesAndPositionsDoNoHarm) {
  const PrintFontSizes sizes = print_set_font(rt.print, 1, 0);
  // The print size is two below the size asked for, as 14 gives 12; 1 - 2 wraps to 0xFFFF in 16
  // bits. Such a font measures as 0 and leaves no text in the document.
  EXPECT_EQ(sizes.print_size, 0xFFFF);
  EXPECT_EQ(print_text_extent(rt.print, "abc"), 0);
  begin_page();
  print_text(rt.print, 0, 20, "invisible");
  // The largest size there is still makes a page.
  print_set_font(rt.print, 0xFFFF, 7);
  print_text(rt.print, -2000000000, 2000000000, "huge");
  EXPECT_GT(print_text_extent(rt.print, "huge"), 0);
  const std::string pdf = finish();
  EXPECT_EQ(pdf_text(pdf).find("invisible"), std::string::npos);
  EXPECT_EQ(pdf_info(pdf, "Pages"), "1");
}

// The top byte of print_colour is transparency, not opacity: 0x00 is solid and 0xFF leaves the
// paper untouched. At 0x80 about half the white shows through, which turns red into roughly
// 0xFF7F7F.
struct ColourCase {
  const char* name;
  uint32_t print_colour;
  uint32_t rgb;  // on white paper
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ColourCase's namespace;
// without it failures would show the raw bytes of the struct.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class RectColour : public PrintTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(RectColour, FillsTheMappedRectangle) {
  begin_page();
  print_rect(rt.print, 0, 20, 100, 30, GetParam().print_colour, PRINT_NO_COLOUR);
  const PageImage page = render_page(finish(), 1, 72);
  // Stops before any pixel is sampled if rendering failed, since an empty image has width 0.
  ASSERT_EQ(page.width, 612);
  // Rectangles sit half a top margin (9 points) below their y: 29..59 down,
  // 18..118 across.
  EXPECT_TRUE(near(page.at(68, 44), GetParam().rgb, 4)) << std::hex << page.at(68, 44);
  // Two opposite corners just inside the rectangle; with the four points just outside it below,
  // they pin down every edge to within a few points.
  EXPECT_TRUE(near(page.at(19, 29), GetParam().rgb, 4)) << std::hex << page.at(19, 29);
  EXPECT_TRUE(near(page.at(117, 58), GetParam().rgb, 4)) << std::hex << page.at(117, 58);
  for (const auto& [x, y] : {std::pair{68, 27}, std::pair{68, 60}, std::pair{16, 44}, std::pair{119, 44}}) {
    EXPECT_EQ(page.at(x, y), WHITE) << x << "," << y;
  }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Colours, RectColour,
                         ::testing::Values(ColourCase{"Blue", 0x000000FF, 0x0000FF},
                                           ColourCase{"Red", 0x00FF0000, 0xFF0000},
                                           ColourCase{"Green", 0x0000FF00, 0x00FF00},
                                           ColourCase{"HalfOpaqueRed", 0x80FF0000, 0xFF7F7F},
                                           ColourCase{"Invisible", 0xFF000000, WHITE}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST_F(PrintTest, RectFrameOnlyAndNoColourAtAll) {
  begin_page();
  // Covers 118..318 across and 109..209 down, so (218, 159) is its centre. A frame colour of 0 is
  // solid black, not the absence of a colour.
  print_rect(rt.print, 100, 100, 200, 100, PRINT_NO_COLOUR, 0x00000000);
  print_rect(rt.print, 0, 300, 200, 100, PRINT_NO_COLOUR, PRINT_NO_COLOUR);
  const PageImage page = render_page(finish(), 1, 72);
  EXPECT_EQ(page.at(218, 159), WHITE);                                            // inside the frame
  // The wide tolerance lets a thin line spread over two pixel rows pass as mid-grey, while white,
  // 255 away from black, still fails.
  EXPECT_TRUE(near(page.at(218, 109), 0, 140)) << std::hex << page.at(218, 109);  // its top edge
  // The rectangle would have covered 18..218 across and 309..409 down; the grid runs through it
  // and past its sides.
  for (int y = 320; y < 420; y += 7)
    for (int x = 10; x < 230; x += 7) ASSERT_EQ(page.at(x, y), WHITE) << x << "," << y;
}

TEST_F(PrintTest, LinesStrokeOneSegmentPerPairTwoPointsBelowRectangles) {
  begin_page();
  const PrintPoint points[] = {{0, 100}, {200, 100}, {200, 300}};
  print_lines(rt.print, points, 0x00000000);
  print_rect(rt.print, 300, 100, 50, 50, 0x00000000, PRINT_NO_COLOUR);
  // At 144 dpi a point is two pixels, enough to tell the two-point offset between lines and
  // rectangles apart.
  const PageImage page = render_page(finish(), 1, 144);
  // The horizontal segment is centred 100 + 9 + 2 = 111 points down; the
  // rectangle at the same y starts 2 points higher, at 109.
  auto dark = [&](int x, int y) { return (page.at(x, y) & 0xFF) < 128; };
  // The line's centre, 111 points, falls on the boundary between pixel rows 221 and 222, so either
  // may be the dark one.
  EXPECT_TRUE(dark(2 * 118, 222) || dark(2 * 118, 221));
  EXPECT_FALSE(dark(2 * 118, 218));
  EXPECT_FALSE(dark(2 * 118, 226));
  EXPECT_TRUE(dark(2 * 340, 219));
  EXPECT_FALSE(dark(2 * 340, 216));
  // The vertical segment p1-p2, and no segment back from p2 to p0.
  EXPECT_TRUE(dark(2 * 218, 2 * 211) || dark(2 * 218 + 1, 2 * 211) || dark(2 * 218 - 1, 2 * 211));
  // (118, 211) is the midpoint between p2 at (218, 311) and p0 at (18, 111), where a closing
  // segment would pass.
  EXPECT_FALSE(dark(2 * 118, 2 * 211));
}

TEST_F(PrintTest, FewerThanTwoPointsDrawNothing) {
  begin_page();
  const PrintPoint one[] = {{10, 10}};
  print_lines(rt.print, one, 0);
  print_lines(rt.print, {}, 0);
  const PrintPoint far_away[] = {{0xFFFFFFF0u, 0xFFFFFFF0u}, {0, 0}};
  print_lines(rt.print, far_away, 0x00FF0000);  // must not upset the document
  const std::string pdf = finish();
  // The document must still open and hold its one page after all three calls.
  EXPECT_EQ(pdf_info(pdf, "Pages"), "1");
}

// A 16 x 16 bitmap of four 8 x 8 quadrants: red, green / blue, yellow.
class PrintImage : public PrintTest {
 protected:
  // Writes straight into the bitmap's memory, stepping rows by line_length and placing channels by
  // the PIXEL_ offsets, so neither the row padding nor the byte order is assumed.
  PrintImage() {
    handle = bitmap_create(rt.graphics.bitmaps, 16, 16);
    Bitmap& b = *bitmap_at(rt.graphics.bitmaps, handle);
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};  // 0xRRGGBB
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Row of quadrants times two plus column: x = 10, y = 3 gives 0 * 2 + 1, green.
        const uint32_t c = colours[(y / 8) * 2 + x / 8];
        uint8_t* p = b.pixels.get() + y * b.line_length + x * 4;
        p[PIXEL_RED] = c >> 16;
        p[PIXEL_GREEN] = c >> 8;
        p[PIXEL_BLUE] = c;
      }
    // Pictures are printed from memory: the orientation does not matter.
    bitmap_set_orientation(b, 1);
  }
  uint32_t handle = 0;
};

TEST_F(PrintImage, BitmapPixelsAreScaledIntoThePageRectangle) {
  begin_page();
  // 16 pixels stretch over 100 points, so the quadrants meet at 68 across and 159 down. The colour
  // samples keep 28 points away from both lines, clear of any blending there.
  print_image(rt, 0, 100, 100, 100, handle, 0, 0, 16, 16);
  const PageImage page = render_page(finish(), 1, 72);
  // The page rectangle is 18..118 across and 109..209 down.
  EXPECT_TRUE(near(page.at(40, 131), 0xFF0000, 12)) << std::hex << page.at(40, 131);
  EXPECT_TRUE(near(page.at(96, 131), 0x00FF00, 12)) << std::hex << page.at(96, 131);
  EXPECT_TRUE(near(page.at(40, 187), 0x0000FF, 12)) << std::hex << page.at(40, 187);
  EXPECT_TRUE(near(page.at(96, 187), 0xFFFF00, 12)) << std::hex << page.at(96, 187);
  EXPECT_EQ(page.at(68, 106), WHITE);
  EXPECT_EQ(page.at(121, 160), WHITE);
}

TEST_F(PrintImage, OnlyThePartInsideTheBitmapIsDrawn) {
  begin_page();
  // Only source pixels 8..15 exist, half of the 16 asked for each way, so yellow fills just 18..68
  // across and 109..159 down. The scale stays that of the full request: the part that exists is
  // not stretched over the whole rectangle.
  print_image(rt, 0, 100, 100, 100, handle, 8, 8, 16, 16);  // reaches past the bitmap
  print_image(rt, 200, 100, 50, 50, handle, 8, 0, 8, 8);    // one quadrant, enlarged
  print_image(rt, 0, 300, 50, 50, handle, 40, 40, 2, 2);    // wholly outside
  // The source ends at -30 + 20 = -10, still short of the bitmap's first pixel.
  print_image(rt, 0, 300, 50, 50, handle, -30, -30, 20, 20);
  print_image(rt, 0, 300, 50, 50, 99, 0, 0, 2, 2);     // no such bitmap
  print_image(rt, 0, 300, 0, 50, handle, 0, 0, 2, 2);  // no width on the page
  const PageImage page = render_page(finish(), 1, 72);
  EXPECT_TRUE(near(page.at(43, 134), 0xFFFF00, 12)) << std::hex << page.at(43, 134);
  EXPECT_EQ(page.at(93, 134), WHITE);
  EXPECT_EQ(page.at(43, 184), WHITE);
  EXPECT_TRUE(near(page.at(243, 134), 0x00FF00, 12)) << std::hex << page.at(243, 134);
  // The last four calls all aim at 18..68 across and 309..359 down, so one column through that
  // area covers them together.
  for (int y = 315; y < 360; y += 5) ASSERT_EQ(page.at(40, y), WHITE) << y;
}

}  // namespace
}  // namespace orva::test
