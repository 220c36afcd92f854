// The scale a high-density desktop asks for when the player chose none.
#include "platform/window/desktop_scale.h"

#include <gtest/gtest.h>

namespace orva {
namespace {

TEST(DesktopScale, FollowsTheDesktopsHints) {
  struct Case {
    const char* what;
    DesktopScaleHints hints;
    int scale;
  };
  // A GDK_SCALE of 1 still wins over a QT_SCALE_FACTOR of 2 and 192 dpi, so a hint that asks for
  // no scaling counts as an answer. Fractions go to the nearest whole scale: 143 / 96 is about
  // 1.49 and gives 1, while 144 / 96 is exactly 1.5 and gives 2.
  for (const Case& c : std::vector<Case>{
           {"nothing said", {}, 1},
           {"Wayland scales points itself", {true, "2", "", 192.0}, 1},
           {"GDK_SCALE", {false, "2", "", std::nullopt}, 2},
           {"GDK_SCALE before the others", {false, "1", "2", 192.0}, 1},
           {"QT_SCALE_FACTOR rounded", {false, "", "1.5", std::nullopt}, 2},
           {"QT_SCALE_FACTOR just above 1", {false, "", "1.25", std::nullopt}, 1},
           {"Xft.dpi 96", {false, "", "", 96.0}, 1},
           {"Xft.dpi 143", {false, "", "", 143.0}, 1},
           {"Xft.dpi 144", {false, "", "", 144.0}, 2},
           {"Xft.dpi 288", {false, "", "", 288.0}, 3},
           {"nonsense is no hint", {false, "big", "-2", std::nullopt}, 1},
           {"no larger than 8", {false, "40", "", std::nullopt}, 8},
       }) {
    EXPECT_EQ(desktop_scale(c.hints), c.scale) << c.what;
  }
}

TEST(DesktopScale, ReadsXftDpiFromTheResourceDatabase) {
  // The value may follow a tab or a space, and the entry need not come first.
  EXPECT_EQ(xft_dpi_in("Xft.antialias:\t1\nXft.dpi:\t192\nXcursor.size: 24\n"), 192.0);
  EXPECT_EQ(xft_dpi_in("Xft.dpi: 144.5"), 144.5);
  // A wildcard entry such as *dpi is not taken for Xft.dpi.
  EXPECT_EQ(xft_dpi_in("Xcursor.size: 24\n*dpi: 192\n"), std::nullopt);
  EXPECT_EQ(xft_dpi_in(""), std::nullopt);
}

}  // namespace
}  // namespace orva
