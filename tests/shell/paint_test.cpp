// The paint pass's clipping steps and their diagnostics, and the window
// geometry between the runtime's screen coordinates and SDL's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/sdl/sdl_platform_geometry.h"
#include "shell/screen_paint.h"

namespace orva {
namespace {

struct ClipCase {
  const char* name;
  ViewRect d;
  int view_height, physical_width, physical_height;
  std::optional<PixelRect> expected;
  std::vector<std::string> log;
};

bool same(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom);
}

TEST(ClipPaintRect, StepsAndDiagnostics) {
  const ClipCase cases[] = {
      {"inside", {0, 590, 10, 10}, 600, 1920, 1080, PixelRect{0, 0, 10, 10}, {}},
      {"bottom rows", {5, 0, 20, 30}, 600, 1920, 1080, PixelRect{5, 570, 25, 600}, {}},
      {"left of the view", {-4, 0, 10, 10}, 600, 1920, 1080, PixelRect{0, 590, 6, 600}, {"origin.x<0"}},
      {"below the view", {0, -5, 10, 10}, 600, 1920, 1080, PixelRect{0, 595, 10, 600}, {"origin.y=-5 .height=10"}},
      {"nothing left",
       {-20, 0, 10, 10},
       600,
       1920,
       1080,
       std::nullopt,
       {"origin.x<0", "return dr w=-10.000000 h=10.000000"}},
      {"taller than the bitmap",
       {0, 0, 100, 700},
       700,
       1920,
       600,
       PixelRect{0, 0, 100, 600},
       {"TOO TALL sr=700 kBM=600"}},
      {"wider than the bitmap", {1900, 0, 100, 10}, 600, 1920, 1080, PixelRect{1900, 590, 1920, 600}, {}},
      {"no bitmap",
       {0, 0, 10, 10},
       600,
       0,
       0,
       std::nullopt,
       {"TOO TALL sr=600 kBM=0", "return sr w=0.000000 h=-590.000000"}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    const auto s = clip_paint_rect(c.d, c.view_height, c.physical_width, c.physical_height,
                                   [&](const std::string& line) { log.push_back(line); });
    EXPECT_TRUE(same(s, c.expected));
    EXPECT_EQ(log, c.log);
  }
}

TEST(InvalidationRect, TurnsThePresentRectangleIntoViewCoordinates) {
  const ViewRect v = invalidation_rect(ScreenRect{0, 0, 10, 10}, 600);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 590);
  EXPECT_EQ(v.width, 10);
  EXPECT_EQ(v.height, 10);
}

TEST(WindowGeometry, FramesRoundTripThroughSdlPlacements) {
  // A 1000 x 600 client area at (50, 400) with a 30-point title bar and
  // 2-point borders on a display 1080 points high.
  const SdlWindowPlacement p{50, 400, 1000, 600, 30, 2, 2, 2};
  const WindowFrame f = frame_from_sdl(p, 1080, 1);
  EXPECT_EQ(f, (WindowFrame{48, 1080 - (370 + 632), 1004, 632}));
  EXPECT_EQ(sdl_from_frame(f, p, 1080, 1), p);
  // In view units at scale 2.
  const WindowFrame half = frame_from_sdl(p, 1080, 2);
  EXPECT_EQ(half, (WindowFrame{24, 39, 502, 316}));
  const SdlWindowPlacement back = sdl_from_frame(half, p, 1080, 2);
  EXPECT_EQ(back.width, 1000);
  EXPECT_EQ(back.height, 600);
  // A frame of the bottom-left origin lands at the bottom of the display.
  const SdlWindowPlacement bottom = sdl_from_frame({0, 0, 600, 400}, SdlWindowPlacement{}, 1080, 1);
  EXPECT_EQ(bottom.y, 680);
  // A frame too small for its decorations still gets a client area.
  EXPECT_EQ(sdl_from_frame({0, 0, 1, 1}, p, 1080, 1).width, 1);
}

// The whole frame, decorations included, is kept inside the usable area:
// moved first, shrunk only where it cannot fit.
TEST(WindowGeometry, PlacementsFitTheUsableArea) {
  struct Case {
    const char* name;
    SdlWindowPlacement in, out;
  };
  const DisplayBounds usable{0, 30, 1600, 970};  // a 30-point panel on top
  const Case cases[] = {
      {"inside", {100, 100, 800, 600, 20, 1, 1, 1}, {100, 100, 800, 600, 20, 1, 1, 1}},
      {"title bar above the area", {100, 10, 800, 600, 20, 1, 1, 1}, {100, 50, 800, 600, 20, 1, 1, 1}},
      {"off the right and bottom", {1000, 700, 800, 600, 20, 1, 1, 1}, {799, 399, 800, 600, 20, 1, 1, 1}},
      {"too tall", {100, -400, 1598, 1175, 24, 1, 1, 1}, {1, 54, 1598, 945, 24, 1, 1, 1}},
      {"too wide and left of the area", {-50, 100, 2000, 600, 20, 1, 1, 1}, {1, 100, 1598, 600, 20, 1, 1, 1}},
      {"no decorations", {0, 0, 2000, 1200, 0, 0, 0, 0}, {0, 30, 1600, 970, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_placement(c.in, usable), c.out);
  }
  // An area on a second display to the right.
  EXPECT_EQ(fit_placement({100, 100, 800, 600, 0, 0, 0, 0}, {1600, 0, 1280, 1024}),
            (SdlWindowPlacement{1600, 100, 800, 600, 0, 0, 0, 0}));
}

TEST(WindowGeometry, AScaleTheSmallestFrameCannotFitIsLowered) {
  struct Case {
    int scale;
    DisplayBounds usable;
    int expected;
  };
  const Case cases[] = {
      {1, {0, 0, 1600, 1000}, 1}, {2, {0, 0, 1600, 1000}, 2}, {3, {0, 0, 1600, 1000}, 2},
      {2, {0, 0, 1280, 780}, 1},  {8, {0, 0, 3840, 2160}, 5}, {2, {0, 0, 100, 100}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(fitting_scale(c.scale, c.usable, 600, 400), c.expected);
  }
}

TEST(WindowGeometry, PixelDensityIsWhole) {
  EXPECT_EQ(pixel_density(1000, 1000), 1);
  EXPECT_EQ(pixel_density(2000, 1000), 2);
  EXPECT_EQ(pixel_density(1500, 1000), 1);
  EXPECT_EQ(pixel_density(100, 0), 1);
}

}  // namespace
}  // namespace orva
