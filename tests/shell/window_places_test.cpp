// Remembered window places: the state file's lines, which frames still fit
// the displays, and a window given back the frame it had when the game last
// ended (never one that would now be off every display).
#include "shell/window_places.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/window/headless/headless_platform.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

TEST(WindowPlaces, TheFileKeepsOneLineAGameAndSkipsWhatIsNotAPlace) {
  const WindowPlaces places = parse_window_places(
      "10 20 800 600 Castle Quest\n"
      "-1280 5 640 480 Left  Display Game\n"
      "junk\n"
      "1 2 3\n"
      "0 0 4 4 Too Small\n"
      "0 0 800 600\n");
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places.at("Castle Quest"), (WindowFrame{10, 20, 800, 600}));
  EXPECT_EQ(places.at("Left  Display Game"), (WindowFrame{-1280, 5, 640, 480}));
  EXPECT_EQ(parse_window_places(window_places_text(places)), places);
}

TEST(WindowPlaces, AFrameFitsWhenItLiesWhollyOnOneDisplay) {
  // The main display, and a second one to its right, lower and taller.
  const std::vector<DisplayBounds> two = {{0, 0, 1920, 1080}, {1920, -200, 1200, 1600}};
  struct Case {
    const char* what;
    WindowFrame frame;
    bool fits;
  };
  for (const Case& c :
       {Case{"on the main display", {50, 100, 1000, 600}, true},
        Case{"filling the main display", {0, 0, 1920, 1080}, true},
        Case{"below the main display's bottom", {50, -1, 1000, 600}, false},
        Case{"above its top", {50, 500, 1000, 600}, false}, Case{"across both", {1500, 100, 1000, 600}, false},
        Case{"on the second, reaching above the main's top", {2000, 950, 800, 300}, true},
        Case{"left of every display", {-900, 100, 800, 600}, false}}) {
    EXPECT_EQ(frame_fits_displays(c.frame, two), c.fits) << c.what;
  }
  EXPECT_FALSE(frame_fits_displays({2000, 100, 800, 600}, {two[0]})) << "the second display unplugged";
  EXPECT_FALSE(frame_fits_displays({50, 100, 800, 600}, {}));
}

class WindowPlaceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orva-places-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    path = (dir_ / "orva" / "windows").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path;
};

TEST_F(WindowPlaceRun, AGameGetsBackItsFrameWhereItStillFits) {
  const WindowFrame moved{300, 200, 900, 700};
  {
    HeadlessPlatform desktop(1920, 1080);
    desktop.create_window("Castle Quest");
    EXPECT_FALSE(restore_window_place(desktop, path, "Castle Quest"));  // nothing kept yet
    desktop.set_window_frame(moved);
    keep_window_place(desktop, path, "Castle Quest");
  }
  {
    HeadlessPlatform desktop(1920, 1080);
    desktop.create_window("Castle Quest");
    EXPECT_TRUE(restore_window_place(desktop, path, "Castle Quest"));
    EXPECT_EQ(desktop.window_frame(), moved);
    // Another game keeps its own default.
    HeadlessPlatform other(1920, 1080);
    other.create_window("Other");
    EXPECT_FALSE(restore_window_place(other, path, "Other"));
    EXPECT_EQ(other.window_frame(), HeadlessWindow{}.frame);
  }
  {
    // On a smaller display the frame would hang off it: the default stays.
    HeadlessPlatform small(1024, 768);
    small.create_window("Castle Quest");
    EXPECT_FALSE(restore_window_place(small, path, "Castle Quest"));
    EXPECT_EQ(small.window_frame(), HeadlessWindow{}.frame);
  }
}

TEST_F(WindowPlaceRun, FullScreenKeepsTheWindowedFrameRememberedBefore) {
  HeadlessPlatform desktop(1920, 1080);
  desktop.create_window("Castle Quest");
  desktop.set_window_frame({10, 10, 800, 600});
  keep_window_place(desktop, path, "Castle Quest");
  desktop.toggle_full_screen();
  desktop.window().frame = {0, 0, 1920, 1080};
  keep_window_place(desktop, path, "Castle Quest");
  EXPECT_EQ(read_window_places(path).at("Castle Quest"), (WindowFrame{10, 10, 800, 600}));
  // Two games in one file, each kept.
  EXPECT_TRUE(remember_window_place(path, "Second", {1, 2, 300, 400}));
  EXPECT_EQ(read_window_places(path).size(), 2u);
}

}  // namespace
}  // namespace orva
