// A game controller in a windowed run: a script's controller steps play on
// SDL's virtual controller, so they come back the way a real controller's
// do (SDL's GameController events, the platform, the shell's translation),
// including being plugged out and in while the game runs.
#include <gtest/gtest.h>

#include <fstream>

#include "../shell/orva_process.h"
#include "../shell/test_games.h"
#include "xvfb_session.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{15000};

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ControllerWindow, AVirtualControllerDrivesTheGameAndCanBePluggedOutAndIn) {
  XvfbSession x;
  if (!x.ok()) GTEST_SKIP() << "Xvfb is not available";
  GameFolder game(test_game_source(CloseAnswer::Allow));
  std::ofstream(game.file("script.txt")) << "1500 padconnect\n"
                                            "+200 pad a\n"
                                            "+100 stick left 100 0\n"
                                            "+300 stick left 0 0\n"
                                            "+200 paddisconnect\n"
                                            "+300 pad b\n"
                                            "+300 paddown back\n"
                                            "+0 paddown start\n";
  OrvaProcess orva(game, {"--script", game.file("script.txt")},
                   {"DISPLAY=" + x.display(), "LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"});
  ASSERT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  const std::string trace = orva.trace_text();
  const std::string err = orva.stderr_text();
  // Used, let go, and used again once plugged in by the next step.
  EXPECT_EQ(occurrences(err, "game controller in use: "), 2u) << err;
  EXPECT_NE(trace.find("p1=13 p2=1"), std::string::npos) << trace;  // A: Return
  EXPECT_NE(trace.find("p1=27 p2=1"), std::string::npos) << trace;  // B: Escape
  EXPECT_GT(count_events(trace, "EV_MOUSE_MOVE"), 2);               // the stick
  EXPECT_EQ(count_events(trace, "EV_CLOSE_REQUEST"), 1) << trace;   // Back+Start
}

}  // namespace
}  // namespace orva::test
