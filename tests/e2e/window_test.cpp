// The real window, under an X server of the test's own: the screen bitmap
// shown unchanged, keys and clicks reaching the image, resizing, the close
// button, the runtime's own keys (full screen under openbox). Skipped when
// Xvfb, xdotool or openbox is missing.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "../shell/orva_process.h"
#include "../shell/test_games.h"
#include "weston_session.h"
#include "xvfb_session.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{10000};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = new XvfbSession; }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }

  void SetUp() override {
    if (!x_->ok()) GTEST_SKIP() << "Xvfb (or openbox) is not available";
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not available";
  }

  // Starts the game and waits for its window and its first drawing.
  void start(CloseAnswer answer, std::vector<std::string> args = {}) {
    game_ = std::make_unique<GameFolder>(test_game_source(answer));
    args.insert(args.end(), {"--screenshot-dir", game_->file("shots")});
    // The desktop's libraries (D-Bus, the X and GL drivers SDL loads and
    // unloads) keep allocations past the end of a window run; the leak
    // check of whole runs is the headless tests'.
    orva_ = std::make_unique<OrvaProcess>(
        *game_, args, std::vector<std::string>{"DISPLAY=" + x_->display(), "LSAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(orva_->wait_for_stderr("game: drawn", LONG)) << orva_->stderr_text();
    const auto id = x_->find_window("Test Game", LONG);
    ASSERT_TRUE(id.has_value()) << orva_->stderr_text();
    window_ = *id;
    // No window manager: give the window the keyboard directly.
    ASSERT_TRUE(x_->xdotool({"windowfocus", "--sync", window_}).has_value());
    ASSERT_TRUE(orva_->wait_for_trace("event EV_CLIENT_SIZE", LONG));
  }

  bool xdo(const std::vector<std::string>& args) { return x_->xdotool(args).has_value(); }

  // Takes a screenshot with Ctrl+F12 and reads it back.
  Picture screenshot() {
    const std::string before = orva_->stderr_text();
    EXPECT_TRUE(xdo({"key", "ctrl+F12"}));
    EXPECT_TRUE(orva_->wait_for_stderr("screenshot saved to", LONG)) << orva_->stderr_text();
    const std::string err = orva_->stderr_text();
    const std::string marker = "screenshot saved to ";
    const size_t at = err.rfind(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return read_png(err.substr(start, err.find('\n', start) - start));
  }

  static XvfbSession* x_;
  std::unique_ptr<GameFolder> game_;
  std::unique_ptr<OrvaProcess> orva_;
  std::string window_;
};

XvfbSession* WindowTest::x_ = nullptr;

TEST_F(WindowTest, TheScreenIsShownUnchangedOnePixelPerPoint) {
  start(CloseAnswer::Allow);
  const Picture shot = screenshot();
  ASSERT_EQ(shot.width, 1000);
  ASSERT_EQ(shot.height, 600);
  EXPECT_EQ(shot.at(10, 10), 0xFF0000u);
  EXPECT_EQ(shot.at(59, 39), 0xFF0000u);
  EXPECT_EQ(shot.at(60, 39), 0x000000u);
  EXPECT_EQ(shot.at(100, 50), 0x00FF00u);
  EXPECT_EQ(shot.at(249, 129), 0x0000FFu);
  EXPECT_EQ(shot.at(500, 500), 0x000000u);
  // The runtime's key never reached the image.
  EXPECT_EQ(orva_->trace_text().find("p1=123 "), std::string::npos);
}

TEST_F(WindowTest, KeysAndClicksReachTheImage) {
  start(CloseAnswer::Allow);
  ASSERT_TRUE(xdo({"key", "a"}));
  ASSERT_TRUE(xdo({"key", "Return"}));
  ASSERT_TRUE(xdo({"key", "F5"}));
  ASSERT_TRUE(xdo({"mousemove", "--window", window_, "20", "30"}));
  ASSERT_TRUE(xdo({"click", "1"}));
  ASSERT_TRUE(orva_->wait_for_trace("event EV_KEY_UP (100) p1=1 p2=0 p3=1966100", LONG)) << orva_->trace_text();
  std::vector<std::string> input;
  for (const std::string& l : event_lines(orva_->trace_text())) {
    if (l.find("TICK") == std::string::npos && l.find("EV_CLIENT_SIZE") == std::string::npos &&
        l.find("EV_ACTIVATE") == std::string::npos && l.find("EV_INIT") == std::string::npos &&
        l.find("EV_START") == std::string::npos && l.find("EV_MOUSE_MOVE") == std::string::npos &&
        l.find("EV_WINDOW_MOVED") == std::string::npos) {
      input.push_back(l);
    }
  }
  const std::vector<std::string> expected = {
      "EV_CHAR_KEY_DOWN 65 1 0 -> 0", "EV_CHAR 97 1 0 -> 0",          "EV_CHAR_KEY_UP 65 1 0 -> 0",
      "EV_KEY_DOWN 13 1 0 -> 0",      "EV_KEY_UP 13 1 0 -> 0",        "EV_KEY_DOWN 116 1 0 -> 0",
      "EV_KEY_UP 116 1 0 -> 0",       "EV_KEY_DOWN 1 1 1966100 -> 0", "EV_KEY_UP 1 0 1966100 -> 0",
  };
  EXPECT_EQ(input, expected);
  EXPECT_NE(orva_->trace_text().find("EV_MOUSE_MOVE (92) p1=20 p2=30"), std::string::npos);
}

TEST_F(WindowTest, ResizingTheWindowReportsTheNewSize) {
  start(CloseAnswer::Allow);
  ASSERT_TRUE(xdo({"windowsize", window_, "800", "500"}));
  EXPECT_TRUE(orva_->wait_for_trace("event EV_CLIENT_SIZE (88) p1=800 p2=500 p3=0", LONG)) << orva_->trace_text();
  // The picture keeps its pixels; the window just shows less of it.
  const Picture shot = screenshot();
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 500);
  EXPECT_EQ(shot.at(10, 10), 0xFF0000u);
}

TEST_F(WindowTest, TheCloseButtonOnlyAsksTheImage) {
  start(CloseAnswer::Allow);
  ASSERT_TRUE(x_->send_close_request(window_));
  EXPECT_TRUE(orva_->wait_for_trace("EV_CLOSE_REQUEST (120) p1=0 p2=0 p3=0 -> result 1", LONG));
  // The image allowed it but did not quit: the window stays.
  EXPECT_FALSE(orva_->wait(milliseconds(300)).has_value());
  EXPECT_TRUE(x_->find_window("Test Game", milliseconds(1000)).has_value());
}

TEST_F(WindowTest, CtrlQAsksTheImageAndQuits) {
  start(CloseAnswer::Allow);
  ASSERT_TRUE(xdo({"key", "ctrl+q"}));
  EXPECT_EQ(orva_->wait(LONG), 0) << orva_->stderr_text();
  const std::string trace = orva_->trace_text();
  EXPECT_NE(trace.find("EV_CLOSE_REQUEST (120) p1=0 p2=0 p3=0 -> result 1"), std::string::npos);
  EXPECT_NE(trace.find("EV_QUIT"), std::string::npos);
  // Q itself never reached the image. (Ctrl's own press may or may not have
  // run: the quit request replaces whatever is still queued.)
  EXPECT_EQ(trace.find("p1=81 "), std::string::npos);
}

TEST_F(WindowTest, ScaledWindowsDivideInputBack) {
  start(CloseAnswer::Allow, {"--scale", "2"});
  ASSERT_TRUE(xdo({"mousemove", "--window", window_, "40", "60"}));
  ASSERT_TRUE(xdo({"click", "1"}));
  EXPECT_TRUE(orva_->wait_for_trace("event EV_KEY_DOWN (96) p1=1 p2=1 p3=1966100", LONG)) << orva_->trace_text();
  // The screen is as large as the display in screen pixels (half of it).
  const Picture shot = screenshot();
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.at(10, 10), 0xFF0000u);
  EXPECT_EQ(shot.at(59, 39), 0xFF0000u);
  EXPECT_EQ(shot.at(60, 39), 0x000000u);
}

// EV_QUIT saves a file; the window is drawn once.
constexpr const char* SAVING_GAME = R"(
.version 5, 0
.default_entry idle
.entry EV_QUIT, on_quit
idle:
    li.w r8e, 0
    halt
on_quit:
    li.b ref, 0
    li.d r3c, name
    li.w r8e, 0x8302          ; OPEN_CREATE
    li.b ree, 0
    svc SVC_FILE_OPEN
    li.d r38, text
    li.d r34, 5
    svc SVC_FILE_WRITE
    svc SVC_FILE_CLOSE
    li.d r3c, t_saved
    dlog
    li.w r8e, 0
    halt
name:    .asciz "save.txt"
text:    .ascii "saved"
t_saved: .asciz "game: saved"
)";

// The whole text of the file `name` somewhere under `folder` (empty: none).
std::string find_file_text(const std::string& folder, const std::string& name) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.path().filename() == name) return read_text_file(e.path().string());
  }
  return "";
}

// The X server going away is the end of the session: the game's EV_QUIT
// runs and saves, one line says why, and the process ends as by SIGHUP,
// instead of the X library ending it at once.
TEST(DisplayLost, TheXServerEndingRunsTheGamesEndingFirst) {
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not available";
  XvfbSession x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb is not available";
  GameFolder game(SAVING_GAME);
  OrvaProcess orva(game, {}, {"DISPLAY=" + x.display(), "LSAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(x.find_window("Test Game", LONG).has_value()) << orva.stderr_text();
  ASSERT_TRUE(orva.wait_for_trace("EV_CLIENT_SIZE", LONG)) << orva.stderr_text();
  x.kill_server();
  EXPECT_EQ(orva.wait(LONG), 128 + SIGHUP) << orva.stderr_text();
  EXPECT_EQ(find_file_text(game.data(), "save.txt"), "saved") << orva.stderr_text();
  const std::string err = orva.stderr_text();
  EXPECT_NE(err.find("orva: the X server's connection was lost; ending the game\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("X connection"), std::string::npos) << err;
  EXPECT_EQ(count_events(orva.trace_text(), "EV_QUIT"), 1);
}

// The same when the Wayland compositor exits (SDL would run on without a
// window and without a word).
TEST(DisplayLost, TheWaylandCompositorEndingRunsTheGamesEndingFirst) {
  WestonSession weston;
  if (!weston.ok()) GTEST_SKIP() << "Xvfb or weston is not available";
  GameFolder game(SAVING_GAME);
  std::vector<std::string> env = weston.wayland_env();
  env.push_back("LSAN_OPTIONS=detect_leaks=0");
  OrvaProcess orva(game, {"--mute"}, env);
  ASSERT_TRUE(orva.wait_for_trace("EV_CLIENT_SIZE", LONG)) << orva.stderr_text();
  weston.kill_compositor();
  EXPECT_EQ(orva.wait(LONG), 128 + SIGHUP) << orva.stderr_text();
  EXPECT_EQ(find_file_text(game.data(), "save.txt"), "saved") << orva.stderr_text();
  const std::string err = orva.stderr_text();
  EXPECT_NE(err.find("orva: the Wayland compositor went away; ending the game\n"), std::string::npos) << err;
  EXPECT_EQ(count_events(orva.trace_text(), "EV_QUIT"), 1);
}

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

// Full screen needs a window manager that carries it out.
class DecoratedWindowTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { x_ = new XvfbSession(Desktop::Openbox); }
};

TEST_F(DecoratedWindowTest, AltEnterTogglesFullScreenWithTheNotifications) {
  start(CloseAnswer::Allow);
  ASSERT_TRUE(xdo({"key", "alt+Return"}));
  EXPECT_TRUE(orva_->wait_for_trace("p3=2 ->", LONG)) << orva_->trace_text();
  ASSERT_TRUE(xdo({"key", "alt+Return"}));
  EXPECT_TRUE(orva_->wait_for_trace("p3=3 ->", LONG)) << orva_->trace_text();
  // Return itself never reached the image.
  EXPECT_EQ(orva_->trace_text().find("p1=13 "), std::string::npos);
}

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

TEST_F(WindowTest, TheImageWaitsForTheMessageBoxsButton) {
  start(CloseAnswer::Allow);
  ASSERT_TRUE(xdo({"key", "m"}));
  const auto found = x_->find_dialog_of(window_, LONG);
  ASSERT_TRUE(found.has_value()) << orva_->stderr_text();
  const std::string box = *found;
  EXPECT_EQ(orva_->stderr_text().find("message dismissed"), std::string::npos);
  // Ticks stop while the box is open; Return presses "Sigh".
  ASSERT_TRUE(xdo({"windowfocus", "--sync", box}));
  ASSERT_TRUE(xdo({"key", "Return"}));
  EXPECT_TRUE(orva_->wait_for_stderr("game: message dismissed", LONG)) << orva_->stderr_text();
}

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

TEST_F(WindowTest, ASignalEndsTheGameWhileAMessageBoxIsOpen) {
  start(CloseAnswer::Refuse);
  ASSERT_TRUE(xdo({"key", "m"}));
  ASSERT_TRUE(x_->find_dialog_of(window_, LONG).has_value()) << orva_->stderr_text();
  orva_->signal(SIGTERM);
  EXPECT_EQ(orva_->wait(LONG), 128 + SIGTERM) << orva_->stderr_text();
  const std::string trace = orva_->trace_text();
  EXPECT_EQ(count_events(trace, "EV_CLOSE_REQUEST"), 0) << trace;
  EXPECT_EQ(count_events(trace, "EV_QUIT"), 1) << trace;
  // The box went away as if dismissed, and the run that showed it went on.
  EXPECT_NE(orva_->stderr_text().find("game: message dismissed"), std::string::npos);
}

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

// Another program destroying the window ends the game the way the end of the
// session does: it is not asked, EV_QUIT runs, the status is 0.
TEST_F(WindowTest, AWindowDestroyedByAnotherProgramEndsTheGame) {
  start(CloseAnswer::Refuse);
  ASSERT_TRUE(xdo({"windowclose", window_}));
  // The game ends as when the session hangs up.
  EXPECT_EQ(orva_->wait(LONG), 128 + SIGHUP) << orva_->stderr_text();
  const std::string trace = orva_->trace_text();
  EXPECT_EQ(count_events(trace, "EV_CLOSE_REQUEST"), 0) << trace;
  EXPECT_EQ(count_events(trace, "EV_QUIT"), 1) << trace;
  EXPECT_NE(orva_->stderr_text().find("destroyed by another program"), std::string::npos) << orva_->stderr_text();
}

}  // namespace
}  // namespace orva::test
