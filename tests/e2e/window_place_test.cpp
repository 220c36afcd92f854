// A game's window comes back where the player left it: moved and resized
// under a window manager, the game quit, started again.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "../shell/orva_process.h"
#include "../shell/test_games.h"
#include "xvfb_session.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{15000};

// Both runs share one game folder, so what the first leaves on disk is there for the second.
TEST(WindowPlace, AMovedWindowComesBackThereNextTime) {
  XvfbSession x(Desktop::Openbox, 1600, 1000);
  if (!x.ok()) GTEST_SKIP() << "Xvfb or openbox is not available";
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not available";
  GameFolder game(test_game_source(CloseAnswer::Allow));
  const std::vector<std::string> env = {"DISPLAY=" + x.display(), "LSAN_OPTIONS=detect_leaks=0",
                                        "SDL_AUDIODRIVER=dummy"};
  // Where the window's client area lies once the game has drawn, or nullopt when no window
  // appears. EXPECT is used because a fatal assertion cannot return from a lambda that yields a
  // value.
  auto place_of = [&](OrvaProcess& orva) -> std::optional<Geometry> {
    EXPECT_TRUE(orva.wait_for_stderr("game: drawn", LONG)) << orva.stderr_text();
    const auto id = x.find_window("Test Game", LONG);
    if (!id) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(500));  // the window manager's answer
    return x.client_geometry(*id);
  };
  Geometry moved;
  {
    OrvaProcess orva(game, {"--mute"}, env);
    const auto before = place_of(orva);
    ASSERT_TRUE(before) << orva.stderr_text();
    const auto id = x.find_window("Test Game", LONG);
    ASSERT_TRUE(id);
    ASSERT_TRUE(x.xdotool({"windowsize", *id, "700", "500"}));
    ASSERT_TRUE(x.xdotool({"windowmove", *id, "400", "300"}));
    std::this_thread::sleep_for(milliseconds(500));
    moved = x.client_geometry(*id).value_or(Geometry{});
    // Without a real change here, the comparison in the second run would pass even if nothing were
    // restored.
    ASSERT_NE(moved, *before);
    ASSERT_TRUE(x.xdotool({"windowfocus", "--sync", *id}));
    ASSERT_TRUE(x.xdotool({"key", "ctrl+q"}));
    ASSERT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  }
  // Tells a place never saved from one saved but not applied.
  EXPECT_NE(read_text_file(game.file("state/orva/windows")).find("Test Game"), std::string::npos);
  {
    OrvaProcess orva(game, {"--mute"}, env);
    const auto again = place_of(orva);
    ASSERT_TRUE(again) << orva.stderr_text();
    // Compared with the geometry measured after the move, not with the requested 700x500 at
    // 400,300, which the window manager may adjust.
    EXPECT_EQ(*again, moved);
    orva.signal(SIGTERM);
    orva.wait(LONG);
  }
}

}  // namespace
}  // namespace orva::test
