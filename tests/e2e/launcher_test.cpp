// The launcher's window under openbox: two games of a library of the test's
// own, one chosen with the keyboard plays in its own window while the
// launcher hides, and quitting the game brings the launcher back with the
// play recorded; the window compared with references at 1x and 2x. Skipped
// when Xvfb, xdotool or openbox is missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "../shell/orva_process.h"
#include "../shell/test_games.h"
#include "library/game_library.h"
#include "library/library_edits.h"
#include "support/picture_compare.h"
#include "xvfb_session.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
constexpr milliseconds LONG{15000};

// The launcher (orva without a GAME) as a child process, its standard error
// in a file.
class LauncherProcess {
 public:
  LauncherProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& stderr_path)
      : stderr_path_(stderr_path) {
    std::vector<std::string> argv = {std::string(ORVA_BINARY_DIR) + "/orva"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) {
        ::dup2(err, 2);
        ::dup2(err, 1);
      }
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
  }
  ~LauncherProcess() {
    if (pid_ > 0) {
      // The launcher's game is in its process group no more than the test's:
      // end the launcher, which waits for nothing once its window is gone.
      ::kill(pid_, SIGKILL);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
  }
  std::optional<int> wait(milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return std::nullopt;
  }
  std::string stderr_text() const { return read_text_file(stderr_path_); }
  bool wait_for_stderr(const std::string& text, milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (stderr_text().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  std::string stderr_path_;
};

class LauncherTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const int scale = GetParam();
    // Room for the window at 2x with openbox's frame.
    x_ = std::make_unique<XvfbSession>(Desktop::Openbox, 800 * scale + 200, 600 * scale + 200);
    if (!x_->ok()) GTEST_SKIP() << "Xvfb (or openbox) is not available";
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not available";
    for (const char* name : {"Alpha Game", "Beta Game"}) {
      games_.push_back(std::make_unique<GameFolder>(test_game_source(CloseAnswer::Allow)));
      std::ofstream(games_.back()->game() + "/Info.plist")
          << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ZRKGameName</key><string>" << name
          << "</string></dict></plist>";
    }
    root_ = games_[0]->path();
    Library library;
    const AddOutcome added = add_games(library, {games_[1]->game(), games_[0]->game()});
    ASSERT_EQ(added.added, 2);
    ASSERT_EQ(save_library(library_file(), library), "");
  }

  std::string library_file() const { return root_ + "/xdg-data/orva/library"; }

  void start(int scale) {
    launcher_ = std::make_unique<LauncherProcess>(
        std::vector<std::string>{"--scale", std::to_string(scale), "--data-dir", root_ + "/data", "--debug-log", "-",
                                 "--screenshot-dir", root_ + "/shots"},
        std::vector<std::string>{"DISPLAY=" + x_->display(), "XDG_DATA_HOME=" + root_ + "/xdg-data",
                                 "XDG_CACHE_HOME=" + root_ + "/xdg-cache", "LSAN_OPTIONS=detect_leaks=0"},
        root_ + "/launcher-stderr.txt");
    const auto id = x_->find_window("^orva$", LONG);
    ASSERT_TRUE(id.has_value()) << launcher_->stderr_text();
    window_ = *id;
    ASSERT_TRUE(focus(window_));
    // The window's first frames, before keys are pressed.
    std::this_thread::sleep_for(milliseconds(500));
  }

  bool focus(const std::string& window) {
    return x_->xdotool({"windowactivate", "--sync", window}).has_value() &&
           x_->xdotool({"windowfocus", "--sync", window}).has_value();
  }
  bool key(const std::string& keys) { return x_->xdotool({"key", keys}).has_value(); }

  // The launcher's window by Ctrl+F12, as the games take theirs.
  std::optional<Rgba> screenshot() {
    const size_t before = launcher_->stderr_text().size();
    // The pointer away from the window, so nothing is drawn as hovered.
    x_->xdotool({"mousemove", "0", "0"});
    std::this_thread::sleep_for(milliseconds(300));
    if (!key("ctrl+F12")) return std::nullopt;
    const std::string marker = "orva: screenshot saved to ";
    const auto end = std::chrono::steady_clock::now() + LONG;
    while (std::chrono::steady_clock::now() < end) {
      const std::string err = launcher_->stderr_text();
      const size_t at = err.find(marker, before);
      if (at != std::string::npos && err.find('\n', at) != std::string::npos) {
        const size_t start = at + marker.size();
        return orva::test::read_png(fs::path(err.substr(start, err.find('\n', start) - start)));
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return std::nullopt;
  }

  std::unique_ptr<XvfbSession> x_;
  std::vector<std::unique_ptr<GameFolder>> games_;
  std::string root_;
  std::unique_ptr<LauncherProcess> launcher_;
  std::string window_;
};

TEST_P(LauncherTest, ListsTheGamesAsTheReferenceShows) {
  const int scale = GetParam();
  start(scale);
  const auto shot = screenshot();
  ASSERT_TRUE(shot.has_value()) << launcher_->stderr_text();
  EXPECT_EQ(shot->width, 720 * scale);
  EXPECT_EQ(shot->height, 540 * scale);
  const fs::path reference =
      fs::path(ORVA_SOURCE_DIR) / "tests/e2e/reference" / ("launcher-" + std::to_string(scale) + "x.png");
  if (updating_references()) {
    ASSERT_TRUE(write_png(reference, *shot));
    return;
  }
  const auto expected = orva::test::read_png(reference);
  ASSERT_TRUE(expected.has_value()) << "no reference " << reference;
  EXPECT_EQ(compare_pictures(*expected, *shot, root_ + "/launcher-diff.png"), "");
}

TEST_P(LauncherTest, AGameChosenWithTheKeyboardPlaysAndTheLauncherComesBack) {
  start(GetParam());
  // A screenshot answered: the launcher has drawn its list and takes keys.
  ASSERT_TRUE(screenshot().has_value()) << launcher_->stderr_text();
  ASSERT_TRUE(focus(window_));
  // The list is by name: Down chooses the second game.
  ASSERT_TRUE(key("Down"));
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_TRUE(key("Return"));
  const auto game = x_->find_window("^Beta Game$", LONG);
  ASSERT_TRUE(game.has_value()) << launcher_->stderr_text();
  ASSERT_TRUE(launcher_->wait_for_stderr("game: drawn", LONG)) << launcher_->stderr_text();
  EXPECT_FALSE(x_->find_window("^orva$", milliseconds(0))) << "the launcher hides while a game plays";

  ASSERT_TRUE(focus(*game));
  ASSERT_TRUE(key("ctrl+q"));
  const auto back = x_->find_window("^orva$", LONG);
  ASSERT_TRUE(back.has_value()) << launcher_->stderr_text();
  const LibraryLoad load = load_library(library_file());
  ASSERT_EQ(load.library.games.size(), 2u);
  for (const LibraryGame& g : load.library.games) {
    EXPECT_EQ(g.last_played > 0, g.name == "Beta Game") << g.name;
  }

  // Closing the launcher ends it.
  ASSERT_TRUE(x_->send_close_request(*back));
  EXPECT_EQ(launcher_->wait(LONG), 0) << launcher_->stderr_text();
}

INSTANTIATE_TEST_SUITE_P(Scales, LauncherTest, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "x"; });

}  // namespace
}  // namespace orva::test
