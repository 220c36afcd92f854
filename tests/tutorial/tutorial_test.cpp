// The tutorial's steps played: each step's program assembled into a game
// folder with the tutorial's fonts file, run headless through the step's
// script, its screens compared with the reference pictures in
// tests/tutorial/reference (ORVA_UPDATE_REFERENCES=1 writes them anew), and
// the game ended by the script's last key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orva_process.h"
#include "support/picture_compare.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

const fs::path TUTORIAL = fs::path(ORVA_SOURCE_DIR) / "docs" / "tutorial";
const fs::path REFERENCE = fs::path(ORVA_SOURCE_DIR) / "tests" / "tutorial" / "reference";

struct Step {
  const char* name;                    // stepN: stepN.zbs and stepN.script
  std::vector<int> screenshots_at_ms;  // each written as stepN-MS.png
};

// The times lie where the screen is still: after the input before them has
// been drawn, away from the end of a round.
const Step STEPS[] = {
    {"step1", {500}},
    {"step2", {800}},
    {"step3", {600, 1000}},
    {"step4", {3300, 6800}},
};

TEST(Tutorial, EveryStepPlaysToItsReferenceScreensAndEnds) {
  for (const Step& step : STEPS) {
    SCOPED_TRACE(step.name);
    GameFolder game(read_text_file((TUTORIAL / (std::string(step.name) + ".zbs")).string()));
    fs::copy_file(ORVA_TUTORIAL_FONTS, fs::path(game.game()) / "fonts", fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"--headless", "--screen", "1280x1024", "--script",
                                     (TUTORIAL / (std::string(step.name) + ".script")).string()};
    for (int ms : step.screenshots_at_ms) {
      args.push_back("--screenshot-at");
      args.push_back(std::to_string(ms) + ":" + game.file(std::string(step.name) + "-" + std::to_string(ms) + ".png"));
    }
    OrvaProcess orva(game, args);
    ASSERT_EQ(orva.wait(std::chrono::seconds(30)), 0) << orva.stderr_text();
    for (int ms : step.screenshots_at_ms) {
      const std::string name = std::string(step.name) + "-" + std::to_string(ms) + ".png";
      SCOPED_TRACE(name);
      const auto actual = read_png(game.file(name));
      ASSERT_TRUE(actual.has_value()) << "no screenshot; standard error:\n" << orva.stderr_text();
      if (updating_references()) {
        fs::create_directories(REFERENCE);
        fs::copy_file(game.file(name), REFERENCE / name, fs::copy_options::overwrite_existing);
        continue;
      }
      const auto expected = read_png(REFERENCE / name);
      ASSERT_TRUE(expected.has_value()) << "no reference picture; run with ORVA_UPDATE_REFERENCES=1";
      // Under the virtual clock a run is the same every time: no tolerance.
      EXPECT_EQ(compare_pictures(*expected, *actual, game.file("diff-" + name), 0), "");
    }
  }
}

}  // namespace
}  // namespace orva::test
