/*
 * Draws ellipses into small empty bitmaps and compares them with pictures typed in as text, one
 * string per row. The cases cover corner order, boxes too thin to have an inside, missing colours
 * and clipping at the bitmap's edge.
 */
#include <gtest/gtest.h>

#include "graphics/drawing.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

struct EllipseCase {
  const char* name;
  int32_t width, height;  // bitmap
  int32_t x1, y1, x2, y2;
  uint32_t fill, outline;
  std::vector<std::string> expected;  // 'o' outline (red), 'f' fill (green)
};
void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.name; }

class EllipseTest : public GraphicsTest, public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(EllipseTest, DrawsPixelsWrittenOutByHand) {
  const EllipseCase& c = GetParam();
  const uint32_t h = make_bitmap(c.width, c.height);
  draw_ellipse(rt, h, c.x1, c.y1, c.x2, c.y2, c.fill, c.outline);
  // White is mapped too because it is the outline drawn when neither colour is given.
  EXPECT_EQ(picture(h, 0, {{RED, 'o'}, {GREEN, 'f'}, {WHITE, 'w'}}), c.expected);
}

// ClippedByBitmapEdge is Square4 moved by (-1, -1), so its picture is the same without the first
// row and column. ZeroWidthIsLine includes its end point: y from 0 to 3 gives four pixels.
INSTANTIATE_TEST_SUITE_P(
    Boxes, EllipseTest,
    ::testing::Values(
        EllipseCase{"Square4", 4, 4, 0, 0, 4, 4, GREEN, RED, {".oo.", "offo", "offo", ".oo."}},
        EllipseCase{"Wide5x3", 5, 3, 0, 0, 5, 3, GREEN, RED, {".ooo.", "offfo", ".ooo."}},
        EllipseCase{"CornersSwapped", 4, 4, 4, 4, 0, 0, GREEN, RED, {".oo.", "offo", "offo", ".oo."}},
        EllipseCase{"OneColumn", 3, 4, 1, 0, 2, 4, GREEN, RED, {".o.", ".o.", ".o.", ".o."}},
        EllipseCase{"ZeroWidthIsLine", 3, 4, 1, 0, 1, 3, GREEN, RED, {".o.", ".o.", ".o.", ".o."}},
        EllipseCase{
            "NoColoursIsWhiteOutline", 4, 4, 0, 0, 4, 4, COLOUR_NONE, COLOUR_NONE, {".ww.", "w..w", "w..w", ".ww."}},
        EllipseCase{"OutlineTakesFill", 4, 4, 0, 0, 4, 4, GREEN, COLOUR_NONE, {".ff.", "ffff", "ffff", ".ff."}},
        EllipseCase{"ClippedByBitmapEdge", 3, 3, -1, -1, 3, 3, GREEN, RED, {"ffo", "ffo", "oo."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva::test
