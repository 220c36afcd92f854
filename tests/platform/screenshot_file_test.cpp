// Where screenshots go and the PNG written for them.
#include "platform/window/screenshot_file.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace orva {
namespace {

namespace fs = std::filesystem;

// Global because lookup is a plain function that carries no state; the fixture's constructor
// replaces the contents, so no test sees another's variables.
std::map<std::string, std::string> fake_env;
// Gives null for an unset name, as getenv does. The pointer refers to the map's own string, so it
// lasts only until that entry changes.
const char* lookup(const char* name) {
  const auto it = fake_env.find(name);
  return it == fake_env.end() ? nullptr : it->second.c_str();
}

class ScreenshotFileTest : public ::testing::Test {
 protected:
  ScreenshotFileTest() {
    std::string templ = (fs::temp_directory_path() / "orva-shot-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the writable copy in templ.
    root_ = ::mkdtemp(templ.data()) ? templ : std::string();
    fake_env = {{"HOME", root_}};
  }
  ~ScreenshotFileTest() override {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(ScreenshotFileTest, ThePicturesFolderComesFromTheUserDirectories) {
  // No user-dirs.dirs exists yet, so this is the fallback under HOME.
  EXPECT_EQ(pictures_folder(lookup), root_ + "/Pictures");
  fs::create_directories(root_ + "/.config");
  std::ofstream(root_ + "/.config/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(pictures_folder(lookup), root_ + "/Bilder");
  // XDG_CONFIG_HOME moves the file; a pictures folder equal to home means none.
  fs::create_directories(root_ + "/cfg");
  std::ofstream(root_ + "/cfg/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  fake_env["XDG_CONFIG_HOME"] = root_ + "/cfg";
  // The earlier file naming Bilder is still in .config, so this result also shows that it is no
  // longer consulted.
  EXPECT_EQ(pictures_folder(lookup), root_ + "/Pictures");
}

TEST_F(ScreenshotFileTest, NamesAreUniqueAndSafe) {
  const std::string first = screenshot_path(root_, "My/Game");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(first.rfind(root_ + "/My_Game ", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.size() - 4), ".png");
  // The name must be taken on disk before the second call, which then has to choose another.
  std::ofstream(first) << "x";
  const std::string second = screenshot_path(root_, "My/Game");
  EXPECT_NE(second, first);
  EXPECT_NE(second.find("(2)"), std::string::npos);
}

TEST_F(ScreenshotFileTest, PngRoundTripKeepsEveryPixel) {
  const int w = 3, h = 2;
  // Six pixels of three bytes, 18 in all with no row padding; a 4 x 2 picture would need 24.
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252, 0, 0, 0};
  const std::string path = root_ + "/new/folder/shot.png";
  ASSERT_TRUE(write_png_rgb(path, w, h, rgb));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(back, rgb);
  EXPECT_FALSE(write_png_rgb(path, 0, 2, rgb));
  EXPECT_FALSE(write_png_rgb(path, 4, 2, rgb));  // fewer pixels than the size
}

}  // namespace
}  // namespace orva
