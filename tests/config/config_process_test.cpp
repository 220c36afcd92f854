// orva run headless with a configuration file in the player's
// configuration folder: a rebound quit key, and a file with problems that
// still runs the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orva_process.h"
#include "test_games.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{10000};

// Writes `config` as the player's configuration and `steps` as the script.
std::vector<std::string> configured(const GameFolder& game, const std::string& config, const std::string& steps) {
  std::filesystem::create_directories(game.file("config/orva"));
  std::ofstream(game.file("config/orva/orva.conf")) << config;
  std::ofstream(game.file("script.txt")) << steps;
  return {"--headless", "--script", game.file("script.txt")};
}

TEST(ConfiguredRun, AReboundQuitKeyQuitsAndTheOldOneReachesTheGame) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  OrvaProcess orva(game, configured(game, "[Test Game]\nquit-key = ctrl+w\n", "1000 key ctrl+q\n+300 key ctrl+w\n"));
  ASSERT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  const std::string trace = orva.trace_text();
  EXPECT_EQ(count_events(trace, "EV_CLOSE_REQUEST"), 1) << trace;
  // Ctrl+Q is now the game's: its key-down (virtual key Q, 81) was run.
  EXPECT_NE(trace.find("p1=81"), std::string::npos) << trace;
  EXPECT_LT(trace.find("p1=81"), trace.find("EV_CLOSE_REQUEST"));
}

TEST(ConfiguredRun, AFileWithProblemsNamesThemAndTheGameStillRuns) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  OrvaProcess orva(game,
                   configured(game, "[orva\nvolume = 500\n[Test Game]\nvolume = 500\nscale = 2\n", "1000 quit\n"));
  ASSERT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  const std::string err = orva.stderr_text();
  const std::string file = game.file("config/orva/orva.conf");
  EXPECT_NE(err.find("orva: " + file + ":1: a section is [NAME]"), std::string::npos) << err;
  EXPECT_NE(err.find("orva: " + file + ":4: volume: --volume takes a whole number from 0 to 100; ignored"),
            std::string::npos)
      << err;
  EXPECT_EQ(count_events(orva.trace_text(), "EV_START"), 1);
}

// A scripted controller in a headless run takes the real controller's
// translation: the default table, the game's own binding, the quit chord;
// --record writes its steps.
TEST(ConfiguredRun, AScriptedControllerPlaysThroughTheTranslationAndIsRecorded) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  std::vector<std::string> args = configured(game, "[Test Game]\ncontroller-x = m\n",
                                             "1000 padconnect Test Pad\n"
                                             "+100 pad a\n"
                                             "+100 pad x\n"
                                             "+300 paddown back\n"
                                             "+0 paddown start\n");
  args.insert(args.end(), {"--record", game.file("recorded.txt")});
  OrvaProcess orva(game, args);
  ASSERT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  const std::string trace = orva.trace_text();
  EXPECT_NE(trace.find("EV_KEY_DOWN ("), std::string::npos) << trace;
  EXPECT_NE(trace.find("p1=13 p2=1"), std::string::npos) << trace;                                 // A: Return
  EXPECT_NE(orva.stderr_text().find("orva: message: "), std::string::npos) << orva.stderr_text();  // X: M
  EXPECT_EQ(count_events(trace, "EV_CLOSE_REQUEST"), 1) << trace;
  const std::string recorded = read_text_file(game.file("recorded.txt"));
  for (const char* step :
       {"padconnect Test Pad", "paddown a", "padup a", "paddown x", "paddown back", "paddown start"}) {
    EXPECT_NE(recorded.find(step), std::string::npos) << step << "\n" << recorded;
  }
}

}  // namespace
}  // namespace orva::test
