// The size the image is told, against the window's real client area as the
// X server has it: with openbox decorating the window, with no window
// manager at all (where full screen cannot happen) and through XWayland
// under weston, after start-up, a frame
// request, full screen on and off and a resize; and a scaled window that
// must fit a small display; and the demo, which fits its frame to its
// picture. Skipped when Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#include "../shell/orva_process.h"
#include "weston_session.h"
#include "xvfb_session.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{15000};

// Asks for an 800 x 600 frame (title bar included) while it starts, as
// games do; R asks for a 700 x 500 frame, N logs "game: key" (a marker that
// everything before it has been handled).
const char* const GAME = R"(
.version 5, 0
.default_entry idle
.entry EV_INIT, on_init
.entry EV_CHAR_KEY_DOWN, on_key
.entry EV_CLOSE_REQUEST, allow

idle:
    li.w r8e, 0
    halt
allow:
    li.w r8e, 1
    halt

on_init:
    li.d r3c, 120
    li.d r38, 120
    li.d r34, 800
    li.d r30, 600
    li.d r2c, 0
    li.d r28, 0
    svc SVC_SET_WINDOW_FRAME
    br idle

on_key:
    cmp.d r3c, 82
    bnz not_r
    li.d r3c, 100
    li.d r38, 100
    li.d r34, 700
    li.d r30, 500
    li.d r2c, 0
    li.d r28, 0
    svc SVC_SET_WINDOW_FRAME
    br idle
not_r:
    cmp.d r3c, 78
    bnz idle
    li.d r3c, t_key
    dlog
    br idle

t_key: .asciz "game: key"
)";

struct Told {
  int width = 0, height = 0, kind = -1;  // kind: p3 (-1: nothing told yet)
};

// The last EV_CLIENT_SIZE in the trace.
Told last_told(const std::string& trace) {
  static const std::regex line(R"(EV_CLIENT_SIZE \(88\) p1=(-?\d+) p2=(-?\d+) p3=(-?\d+))");
  Told t;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), line); it != std::sregex_iterator(); ++it) {
    t = {std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])};
  }
  return t;
}

int count_told(const std::string& trace, int width, int height) {
  const std::string text =
      "event EV_CLIENT_SIZE (88) p1=" + std::to_string(width) + " p2=" + std::to_string(height) + " ";
  int n = 0;
  for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) ++n;
  return n;
}

const char* desktop_name(Desktop d) {
  switch (d) {
    case Desktop::Openbox: return "openbox";
    case Desktop::XWayland: return "XWayland under weston";
    case Desktop::Bare: break;
  }
  return "no window manager";
}

class SizeTest : public ::testing::Test {
 protected:
  static XvfbSession& session(Desktop desktop, int width, int height) {
    auto& s = sessions()[{desktop, width}];
    if (!s) s = std::make_unique<XvfbSession>(desktop, width, height);
    return *s;
  }
  static void TearDownTestSuite() { sessions().clear(); }

  // Starts the game (GAME, or the one in `game` with its window `title`) on
  // `x` and waits for its window and the first size.
  void start(XvfbSession& x, std::vector<std::string> args = {}, std::unique_ptr<GameFolder> game = nullptr,
             const std::string& title = "Test Game") {
    if (!x.ok()) GTEST_SKIP() << "Xvfb or openbox is not available";
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not available";
    x_ = &x;
    game_ = game ? std::move(game) : std::make_unique<GameFolder>(GAME);
    orva_ = std::make_unique<OrvaProcess>(
        *game_, args, std::vector<std::string>{"DISPLAY=" + x.display(), "LSAN_OPTIONS=detect_leaks=0"});
    const auto id = x.find_window(title, LONG);
    ASSERT_TRUE(id.has_value()) << orva_->stderr_text();
    window_ = *id;
    const bool full_screen = std::find(args.begin(), args.end(), "--fullscreen") != args.end();
    if (x.desktop() == Desktop::Openbox && !full_screen) {
      // The window is found once it is mapped; openbox decorates it a moment
      // later, and the sizes below are measured against its decorations.
      const auto end = std::chrono::steady_clock::now() + LONG;
      while (x.frame_extents(window_).y == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(20));
      }
    }
    ASSERT_TRUE(x.xdotool({"windowfocus", "--sync", window_}).has_value());
    ASSERT_TRUE(orva_->wait_for_trace("event EV_CLIENT_SIZE", LONG)) << orva_->stderr_text();
  }

  // Waits until the size last told is `expected` (when given) and, times
  // `scale`, the window's client area; window managers answer late, so both
  // are read again until then.
  void expect_told_is_client_area(const char* step, std::optional<std::pair<int, int>> expected, int scale = 1) {
    SCOPED_TRACE(step);
    const auto end = std::chrono::steady_clock::now() + LONG;
    Told told;
    std::optional<Geometry> g;
    for (;;) {
      told = last_told(orva_->trace_text());
      g = x_->client_geometry(window_);
      // A scaled client area need not be a whole number of screen pixels.
      const bool same = g && told.width == g->width / scale && told.height == g->height / scale;
      if (same && (!expected || (told.width == expected->first && told.height == expected->second))) break;
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "told " << told.width << "x" << told.height << ", client area "
                      << (g ? std::to_string(g->width) + "x" + std::to_string(g->height) : "unknown") << "\n"
                      << orva_->trace_text() << orva_->stderr_text();
        return;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
  }

  // Presses N and waits until the image has handled it: every event the
  // window sent before is in the trace by then.
  void mark() {
    const size_t before = count_marks();
    ASSERT_TRUE(xdo({"key", "n"}));
    const auto end = std::chrono::steady_clock::now() + LONG;
    while (count_marks() == before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GT(count_marks(), before) << orva_->stderr_text();
  }

  bool xdo(const std::vector<std::string>& args) { return x_->xdotool(args).has_value(); }

  // The window's whole frame (client area and decorations).
  Geometry frame() {
    const Geometry c = x_->client_geometry(window_).value_or(Geometry{});
    const Geometry e = x_->frame_extents(window_);
    return {c.x - e.x, c.y - e.y, c.width + e.x + e.width, c.height + e.y + e.height};
  }

  XvfbSession* x_ = nullptr;
  std::unique_ptr<GameFolder> game_;
  std::unique_ptr<OrvaProcess> orva_;
  std::string window_;

 private:
  size_t count_marks() const {
    const std::string err = orva_->stderr_text();
    size_t n = 0;
    for (size_t at = err.find("game: key"); at != std::string::npos; at = err.find("game: key", at + 1)) ++n;
    return n;
  }
  static std::map<std::pair<Desktop, int>, std::unique_ptr<XvfbSession>>& sessions() {
    static std::map<std::pair<Desktop, int>, std::unique_ptr<XvfbSession>> s;
    return s;
  }
};

TEST_F(SizeTest, TheSizeToldIsTheClientAreaThroughFramesFullScreenAndResizes) {
  for (const Desktop desktop : {Desktop::Bare, Desktop::Openbox, Desktop::XWayland}) {
    SCOPED_TRACE(desktop_name(desktop));
    XvfbSession& x = session(desktop, 1600, 1000);
    if (desktop == Desktop::XWayland && !x.ok()) continue;  // weston is not installed
    start(x);
    if (IsSkipped() || HasFatalFailure()) return;

    // Start-up: the 800 x 600 frame includes the decorations openbox adds.
    const Geometry deco = x.frame_extents(window_);
    if (desktop == Desktop::Openbox) {
      EXPECT_GT(deco.y, 0) << "openbox gives the window a title bar";
    }
    const int across = deco.x + deco.width, down = deco.y + deco.height;
    expect_told_is_client_area("start-up", std::pair{800 - across, 600 - down});

    xdo({"key", "r"});
    expect_told_is_client_area("a frame request", std::pair{700 - across, 500 - down});

    ASSERT_TRUE(xdo({"key", "alt+Return"}));
    if (desktop != Desktop::Bare) {
      ASSERT_TRUE(orva_->wait_for_trace("p3=2 ->", LONG)) << orva_->trace_text();
      expect_told_is_client_area("full screen on", std::pair{1600, 1000});
      ASSERT_TRUE(xdo({"key", "alt+Return"}));
      ASSERT_TRUE(orva_->wait_for_trace("p3=3 ->", LONG)) << orva_->trace_text();
      expect_told_is_client_area("full screen off", std::pair{700 - across, 500 - down});
    } else {
      // Nobody carries the switch out: the image is not told it happened.
      ASSERT_TRUE(orva_->wait_for_stderr("did not switch to full screen", LONG)) << orva_->stderr_text();
      mark();
      EXPECT_EQ(orva_->trace_text().find("p3=2 ->"), std::string::npos) << orva_->trace_text();
      expect_told_is_client_area("full screen refused", std::pair{700, 500});
    }

    const size_t before_resize = orva_->trace_text().size();
    ASSERT_TRUE(xdo({"windowsize", window_, "640", "480"}));
    expect_told_is_client_area("a resize", std::pair{640, 480});
    mark();
    // Once: the resize is one change of the window, and no move (weston
    // places the window anew as it resizes it, which is a move).
    const std::string after_resize = orva_->trace_text().substr(before_resize);
    EXPECT_EQ(count_told(after_resize, 640, 480), 1) << after_resize;
    if (desktop != Desktop::XWayland) {
      EXPECT_EQ(after_resize.find("EV_WINDOW_MOVED"), std::string::npos) << after_resize;
    }

    ASSERT_TRUE(xdo({"key", "ctrl+q"}));
    EXPECT_EQ(orva_->wait(LONG), 0) << orva_->stderr_text();
  }
}

// --fullscreen is the player's choice: the game's start-up frame is kept for
// later and full screen stays, until the player acts; the game's windowed
// request then leaves it, and every size told on the way is a client area,
// never the frame with its decorations. Without a window manager the switch
// is refused up front: the game's frame is set and no change is told.
TEST_F(SizeTest, FullScreenFromTheCommandLineStaysUntilThePlayerLeavesIt) {
  for (const Desktop desktop : {Desktop::Bare, Desktop::Openbox}) {
    SCOPED_TRACE(desktop_name(desktop));
    XvfbSession& x = session(desktop, 1600, 1000);
    start(x, {"--fullscreen"});
    if (IsSkipped() || HasFatalFailure()) return;
    if (desktop == Desktop::Bare) {
      ASSERT_TRUE(orva_->wait_for_stderr("did not switch to full screen", LONG)) << orva_->stderr_text();
      expect_told_is_client_area("refused", std::pair{800, 600});
      mark();
      const std::string trace = orva_->trace_text();
      EXPECT_EQ(trace.find("p3=2 ->"), std::string::npos) << trace;
      EXPECT_EQ(trace.find("p3=3 ->"), std::string::npos) << trace;
    } else {
      ASSERT_TRUE(orva_->wait_for_trace("p3=2 ->", LONG)) << orva_->trace_text();
      expect_told_is_client_area("full screen at start", std::pair{1600, 1000});
      mark();
      EXPECT_EQ(orva_->trace_text().find("p3=3 ->"), std::string::npos) << orva_->trace_text();
      expect_told_is_client_area("still full screen", std::pair{1600, 1000});
      const size_t before_leaving = orva_->trace_text().size();
      ASSERT_TRUE(xdo({"key", "r"}));
      ASSERT_TRUE(orva_->wait_for_trace("p3=3 ->", LONG)) << orva_->trace_text();
      const auto end = std::chrono::steady_clock::now() + LONG;
      while (x.frame_extents(window_).y == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(20));
      }
      const Geometry deco = x.frame_extents(window_);
      expect_told_is_client_area("left", std::pair{700 - deco.x - deco.width, 500 - deco.y - deco.height});
      mark();
      // Only the frame's client area is told on the way out: not the frame
      // itself, nor a size the window passed through.
      const std::string after = orva_->trace_text().substr(before_leaving);
      const int w = 700 - deco.x - deco.width, h = 500 - deco.y - deco.height;
      int told = 0;
      for (size_t at = after.find("event EV_CLIENT_SIZE"); at != std::string::npos;
           at = after.find("event EV_CLIENT_SIZE", at + 1)) {
        ++told;
      }
      EXPECT_EQ(count_told(after, w, h), told) << after;
    }
    ASSERT_TRUE(xdo({"key", "ctrl+q"}));
    EXPECT_EQ(orva_->wait(LONG), 0) << orva_->stderr_text();
  }
}

// Under a Wayland compositor (weston), natively: the sizes told follow the
// game's frame requests (the script presses R, then quits), the window gets
// a renderer (the software one cannot draw into a Wayland window, so the GL
// one stays), and standard error says nothing of window decorations, with
// the decorations plugin and without one.
TEST(WaylandSizeTest, TheSizeToldFollowsTheFrameRequests) {
  WestonSession weston;
  if (!weston.ok()) GTEST_SKIP() << "Xvfb or weston is not available";
  for (const bool plugin : {true, false}) {
    SCOPED_TRACE(plugin ? "with the decorations plugin" : "without one");
    GameFolder game(GAME);
    const std::string script = game.file("script.txt");
    std::ofstream(script) << "1500 key r\n+1000 quit\n";
    std::vector<std::string> env = weston.wayland_env();
    env.push_back("LSAN_OPTIONS=detect_leaks=0");
    if (!plugin) {
      std::filesystem::create_directories(game.file("no-plugins"));
      env.push_back("LIBDECOR_PLUGIN_DIR=" + game.file("no-plugins"));
    }
    OrvaProcess orva(game, {"--mute", "--script", script}, env);
    EXPECT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
    const std::string trace = orva.trace_text();
    EXPECT_GE(count_told(trace, 800, 600), 1) << trace;
    const Told last = last_told(trace);
    EXPECT_EQ(std::pair(last.width, last.height), std::pair(700, 500)) << trace;
    const std::string err = orva.stderr_text();
    EXPECT_EQ(err.find("plugin"), std::string::npos) << err;
    EXPECT_EQ(err.find("decoration"), std::string::npos) << err;
    EXPECT_EQ(err.find("renderer"), std::string::npos) << err;
  }
}

TEST_F(SizeTest, AScaledWindowFitsASmallDisplay) {
  struct Case {
    const char* scale;
    int used;      // the scale the window gets
    bool lowered;  // a line says the scale was lowered
  };
  const Case cases[] = {{"2", 2, false}, {"3", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // 640 x 450 screen pixels at scale 2: room for the smallest frame, not
    // for the game's 800 x 600 one.
    XvfbSession& x = session(Desktop::Openbox, 1280, 900);
    start(x, {"--scale", c.scale});
    if (IsSkipped() || HasFatalFailure()) return;
    expect_told_is_client_area("start-up", std::nullopt, c.used);
    const Geometry f = frame();
    EXPECT_GE(f.x, 0);
    EXPECT_GE(f.y, 0);
    EXPECT_LE(f.x + f.width, 1280);
    EXPECT_LE(f.y + f.height, 900);
    EXPECT_EQ(orva_->stderr_text().find("does not fit") != std::string::npos, c.lowered) << orva_->stderr_text();
    ASSERT_TRUE(xdo({"key", "ctrl+q"}));
    EXPECT_EQ(orva_->wait(LONG), 0) << orva_->stderr_text();
  }
}

// The demo asks for an 800 x 600 frame, title bar included; under openbox it
// then grows the frame by what the decorations took, once, so that its
// picture is drawn at its own size rather than scaled down a little.
TEST_F(SizeTest, TheDemoGrowsItsFrameToDrawAtItsOwnSize) {
  auto demo = std::make_unique<GameFolder>("", false);
  std::filesystem::copy(std::string(ORVA_BINARY_DIR) + "/games/demo", demo->game(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  start(session(Desktop::Openbox, 1600, 1000), {"--mute"}, std::move(demo), "Firefly Meadow");
  if (IsSkipped() || HasFatalFailure()) return;
  expect_told_is_client_area("start-up", std::pair{800, 600});
  EXPECT_GT(x_->frame_extents(window_).y, 0) << "openbox gives the window a title bar";
}

}  // namespace
}  // namespace orva::test
