/*
 * Checks the record of the screen area that needs showing again, first on its own and then through
 * the drawing calls that feed it. Rectangles are merged into one bounding box with exclusive far
 * edges, and taking the box resets the record. The drawing tests depend on that reset to look at
 * one operation at a time.
 */
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/drawing.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

TEST(DirtyRectRecord, WidensByEachRectangleAndResetsWhenTaken) {
  DirtyRect dirty;
  EXPECT_TRUE(dirty.peek().empty());
  dirty.add(5, 5, 15, 15);
  dirty.add(100, 3, 101, 4);
  EXPECT_EQ(dirty.take(), (ScreenRect{5, 3, 101, 15}));
  // The second take shows what the first one left behind: the starting values.
  EXPECT_EQ(dirty.take(), (ScreenRect{DIRTY_RESET_MIN, DIRTY_RESET_MIN, DIRTY_RESET_MAX, DIRTY_RESET_MAX}));
}

TEST(DirtyRectRecord, IgnoresRectanglesWhollyLeftOrAboveAndStartsPartialOnesAtZero) {
  DirtyRect dirty;
  // An exclusive edge at 0 means that no column from 0 on is touched.
  dirty.add(-10, 5, 0, 9);   // x2 <= 0
  dirty.add(5, -10, 9, -2);  // y2 <= 0
  EXPECT_TRUE(dirty.peek().empty());
  dirty.add(-3, -4, 2, 40000);  // the far side is not limited
  EXPECT_EQ(dirty.take(), (ScreenRect{0, 0, 2, 40000}));
}

using DirtyRectDrawing = GraphicsTest;

TEST_F(DirtyRectDrawing, AnEventsDrawingIsReportedAsOneRectangle) {
  make_screen(200, 50);
  fill_rect(rt, SCREEN_BITMAP, 5, 5, 15, 15, WHITE, COLOUR_NONE);
  set_pixel(rt, SCREEN_BITMAP, 100, 3, WHITE);
  EXPECT_EQ(dirty_rect_take(rt.graphics), (ScreenRect{5, 3, 101, 15}));
  EXPECT_TRUE(dirty_rect_take(rt.graphics).empty());
}

TEST_F(DirtyRectDrawing, NothingIsReportedBeforeLaunchOrForOtherBitmaps) {
  make_screen(20, 20);
  const uint32_t other = make_bitmap(20, 20);
  fill_rect(rt, other, 0, 0, 10, 10, WHITE, RED);
  // Reading from the screen is not a change to it, so a blit out of it adds nothing.
  blit(rt, other, 0, 0, SCREEN_BITMAP, 0, 0, 5, 5, false, false);
  EXPECT_TRUE(dirty_rect_take(rt.graphics).empty());
  rt.graphics.launched = false;
  set_pixel(rt, SCREEN_BITMAP, 1, 1, WHITE);
  EXPECT_TRUE(dirty_rect_take(rt.graphics).empty());
}

TEST_F(DirtyRectDrawing, EachOperationReportsTheRectangleItsRulesGive) {
  make_screen(40, 40);
  const uint32_t src = make_bitmap(10, 10, WHITE);
  // Bitmap 0 is the screen. A line includes its end point, hence the extra 1 in {5, 10, 11, 21},
  // while fills and stretches report their area even beyond the 40 x 40 screen.
  struct Case {
    const char* name;
    std::function<void()> draw;
    ScreenRect expected;
  } cases[] = {
      {"LineFromRightToLeftDown", [&] { draw_line(rt, 0, 10, 10, 5, 20, WHITE); }, {5, 10, 11, 21}},
      {"HorizontalLineClippedAtLeft", [&] { draw_line(rt, 0, -5, 2, 3, 2, WHITE); }, {0, 2, 4, 3}},
      {"FillRectUnclippedWithNoColours",
       [&] { fill_rect(rt, 0, 30, 30, 60, 50, COLOUR_NONE, COLOUR_NONE); },
       {30, 30, 60, 50}},
      {"BlitAfterClipping", [&] { blit(rt, 0, -3, -2, src, 0, 0, 10, 10, false, false); }, {0, 0, 7, 8}},
      {"StretchUnclipped", [&] { stretch_blit(rt, 0, 35, 35, 20, 20, src, 0, 0, 10, 10, false); }, {35, 35, 55, 55}},
      {"EllipseOneBeyondItsBox", [&] { draw_ellipse(rt, 0, 2, 3, 6, 7, WHITE, RED); }, {2, 3, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.draw();
    // Taking the record here also clears it, so one case cannot widen the next.
    EXPECT_EQ(dirty_rect_take(rt.graphics), c.expected);
  }
}

}  // namespace
}  // namespace orva::test
