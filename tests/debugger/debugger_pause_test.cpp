// Pausing a machine that runs: the command arrives while an event's run is
// under way, so the test plays against the clock.
#include "debug_session.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

TEST(DebuggerSessions, PauseStopsARunThatNeverEnds) {
  GameFolder game(GAME);
  {
    std::FILE* f = std::fopen(game.file("spin.script").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("100 type L\n", f);
    std::fclose(f);
  }
  // The commands come one by one, as typed: the machine runs EV_CHAR's loop
  // when "pause" arrives.
  const Session s = run_session(game, {"continue\n", "pause\n", "print W[80]\nstep\nstep\n"},
                                {"--script", game.file("spin.script")}, 600ms, 3s);
  EXPECT_NE(s.out.find("paused\n"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("W[80] = 0x0068 (104, 104)"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("(orva) step\n00000122  br 0x122\n(orva) step\n00000122  br 0x122\n"), std::string::npos)
      << s.out;
}

}  // namespace
}  // namespace orva::test
