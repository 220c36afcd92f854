// A game that cannot start, with a display: the line naming the file is on
// standard error before the message box appears, the box waits for its
// button, and the process then ends with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "../shell/orva_process.h"
#include "xvfb_session.h"

// After the others: Xlib defines names such as None.
#include <X11/Xlib.h>

namespace orva::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
constexpr milliseconds LONG{10000};

class StartupFailureWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = new XvfbSession; }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }
  void SetUp() override {
    if (!x_->ok()) GTEST_SKIP() << "Xvfb is not available";
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not available";
  }
  // The ids of the top-level windows shown now.
  static std::set<std::string> shown_windows() {
    std::set<std::string> ids;
    Display* d = XOpenDisplay(x_->display().c_str());
    if (!d) return ids;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes attrs{};
        if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable)
          ids.insert(std::to_string(children[i]));
      }
      if (children) XFree(children);
    }
    XCloseDisplay(d);
    return ids;
  }
  // A window shown that was not in `before`: the box.
  static std::optional<std::string> new_window(const std::set<std::string>& before, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& id : shown_windows())
        if (!before.contains(id)) return id;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return std::nullopt;
  }
  static XvfbSession* x_;
};

XvfbSession* StartupFailureWindowTest::x_ = nullptr;

TEST_F(StartupFailureWindowTest, TheLineComesBeforeTheBoxAndTheStatusAfterIt) {
  const struct {
    const char* what;
    std::function<void(const GameFolder&)> damage;
    std::string line;  // after the game folder
  } cases[] = {
      {"an image cut short",
       [](const GameFolder& g) {
         std::ofstream(g.game() + "/main.zb", std::ios::binary | std::ios::trunc)
             << std::string("ZUBO\x42\x00\x05\x00\xff\x00\x00\x00", 12) << std::string(8, '\0');
       },
       "/main.zb: cut short: the image has 255 bytes, the file 20"},
      {"no fonts file", [](const GameFolder& g) { fs::remove(g.game() + "/fonts"); },
       "/fonts: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game(".entry EV_INIT, start\nstart: halt\n");
    c.damage(game);
    const std::set<std::string> before = shown_windows();
    OrvaProcess orva(game, {"--mute"}, {"DISPLAY=" + x_->display(), "LSAN_OPTIONS=detect_leaks=0"});
    const auto box = new_window(before, LONG);
    ASSERT_TRUE(box.has_value()) << orva.stderr_text();
    const std::string err = orva.stderr_text();
    EXPECT_NE(err.find("orva: " + game.game() + c.line + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("orva: message:"), std::string::npos) << "the box is a window, not a line: " << err;
    EXPECT_FALSE(orva.wait(milliseconds(300)).has_value()) << "the box waits for its button";
    ASSERT_TRUE(x_->xdotool({"windowfocus", "--sync", *box}).has_value());
    ASSERT_TRUE(x_->xdotool({"key", "Return"}).has_value());
    EXPECT_EQ(orva.wait(LONG), 1) << orva.stderr_text();
  }
}

}  // namespace
}  // namespace orva::test
