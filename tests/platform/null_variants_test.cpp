// The variants that draw nothing, on their own and behind system text and
// printing: their metrics are the fixed proportions they promise, and the
// graphics code measures with whatever variant its state holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/print_drawing.h"
#include "graphics/system_text.h"
#include "graphics/system_text_style.h"
#include "platform/pdf/pdf_output.h"
#include "platform/text/system_fonts.h"
#include "shell/owned_runtime.h"

namespace orva {
namespace {

TEST(NullSystemFonts, MetricsAreFixedProportionsOfTheSize) {
  const auto fonts = make_system_fonts(SystemFontsVariant::none);
  struct Case {
    const char* name;
    double size;
    double ascent, descent, thickness;
  };
  const Case cases[] = {
      {"Helvetica", 20, 16, 4, 20 / 14.0},
      {"Times-BoldItalic", 7, 5.6, 1.4, 1},  // the underline is never thinner than a pixel
      {"Courier", 0.5, 0.4, 0.1, 1},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<TextFont> font = fonts->font(c.name, c.size);
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_DOUBLE_EQ(font->size(), c.size) << c.name;
    EXPECT_DOUBLE_EQ(font->ascent(), c.ascent) << c.name;
    EXPECT_DOUBLE_EQ(font->descent(), c.descent) << c.name;
    EXPECT_DOUBLE_EQ(font->line_height(), c.size) << c.name;
    EXPECT_DOUBLE_EQ(font->underline_thickness(), c.thickness) << c.name;
    EXPECT_DOUBLE_EQ(font->advance(U"abc"), 1.5 * c.size) << c.name;
    std::vector<double> advances{99};
    font->advances(U"\u040Dy", advances);
    EXPECT_EQ(advances, std::vector<double>(2, c.size / 2)) << c.name;
    font->advances(U"", advances);
    EXPECT_TRUE(advances.empty()) << c.name;
  }
}

TEST(NullSystemFonts, RefusesWhatNoVariantCanMake) {
  const auto fonts = make_system_fonts(SystemFontsVariant::none);
  for (double size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(fonts->font("Helvetica", size), nullptr) << size;
  EXPECT_EQ(fonts->font("", 12), nullptr);
  EXPECT_EQ(fonts->canvas(0, 10), nullptr);
  EXPECT_EQ(fonts->canvas(10, -1), nullptr);
}

// Bitmap rows of w x h pixels, each a different value, spare bytes included.
std::vector<uint8_t> numbered_rows(int w, int h) {
  std::vector<uint8_t> rows(size_t(w) * h * 4);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
  return rows;
}

TEST(TextCanvases, DrawNothingWithAFontTheyCannotUse) {
  struct Case {
    const char* what;
    SystemFontsVariant canvas;
  };
  // The null canvas draws nothing at all; the cairo canvas draws nothing
  // with a font that is not a cairo one. Either way the rows come back as
  // they went in.
  const Case cases[] = {{"null canvas", SystemFontsVariant::none}, {"cairo canvas", SystemFontsVariant::cairo}};
  const auto null_fonts = make_system_fonts(SystemFontsVariant::none);
  const std::unique_ptr<TextFont> font = null_fonts->font("Helvetica", 12);
  for (const Case& c : cases) {
    const std::unique_ptr<TextCanvas> canvas = make_system_fonts(c.canvas)->canvas(16, 12);
    ASSERT_NE(canvas, nullptr) << c.what;
    EXPECT_EQ(canvas->width(), 16) << c.what;
    EXPECT_EQ(canvas->height(), 12) << c.what;
    const std::vector<uint8_t> before = numbered_rows(16, 12);
    std::vector<uint8_t> rows = before;
    canvas->load(rows.data(), 16 * 4, 16, 12);
    canvas->draw_text(*font, U"Wm", 0, 10, {0, 0, 0}, true, 16, 12);
    canvas->store(rows.data(), 16 * 4, 16, 12);
    EXPECT_EQ(rows, before) << c.what;
  }
}

TEST(NullPdfOutput, CountsPagesAndMakesNoBytes) {
  const auto output = make_pdf_output(PdfOutputVariant::none);
  EXPECT_EQ(output->document(0, 792), nullptr);
  EXPECT_EQ(output->document(612, -1), nullptr);
  const std::unique_ptr<PdfDocument> doc = output->document(612, 792);
  ASSERT_NE(doc, nullptr);
  doc->fill_rect(0, 0, 10, 10, {});
  doc->draw_text("Courier", 12, 0, 20, U"text");
  doc->end_page();
  doc->end_page();
  EXPECT_EQ(doc->pages(), 2);
  EXPECT_TRUE(doc->finish().empty());
  doc->end_page();  // a finished document takes nothing more
  EXPECT_EQ(doc->pages(), 2);
}

// System text and print measuring with the null fonts in their state: the
// widths they report are the null fonts' widths, so they measure with the
// variant they hold and no other.
class GraphicsOverNullFonts : public ::testing::Test {
 protected:
  GraphicsOverNullFonts() {
    rt.system_text.system_fonts = make_system_fonts(SystemFontsVariant::none);
    rt.print.fonts = make_system_fonts(SystemFontsVariant::none);
    system_text_init(rt, 0);
  }
  ~GraphicsOverNullFonts() override { system_text_release(rt); }

  std::unique_ptr<OwnedRuntime> holder = std::make_unique<OwnedRuntime>();
  Runtime& rt = *holder;
};

TEST_F(GraphicsOverNullFonts, SystemTextMeasuresWithTheVariantItHolds) {
  const uint32_t dst = bitmap_create(rt.graphics.bitmaps, 64, 32);
  ASSERT_NE(dst, BITMAP_TABLE_FULL);
  struct Case {
    const char* text;
    int32_t size;
    uint32_t width;  // the font's line height is below the pixel size: size - 1 points, half of it a character
  };
  const Case cases[] = {{"abcd", 20, 38}, {"x", 9, 4}, {"Wide text", 13, 54}};
  for (const Case& c : cases) {
    SystemTextRequest r;
    r.destination = dst;
    r.text = c.text;
    r.box_width = 1000;
    r.size = c.size;
    r.flags = STYLE_MEASURE_ONLY;
    r.background = COLOUR_NONE;
    const uint32_t result = draw_system_text(rt, r);
    EXPECT_EQ(result & 0xFFFF, std::string(c.text).size()) << c.text;
    EXPECT_EQ(result >> 16, c.width) << c.text;
  }
}

TEST_F(GraphicsOverNullFonts, PrintExtentMeasuresWithTheVariantItHolds) {
  print_set_font(rt.print, 14, 1);  // Courier, printed at 12 points
  EXPECT_EQ(print_text_extent(rt.print, "abc"), 18);
  print_set_font(rt.print, 13, 0);  // 11 points: 5.5 a character, truncated
  EXPECT_EQ(print_text_extent(rt.print, "abc"), 16);
}

}  // namespace
}  // namespace orva
