// A run's settings: the configuration file's defaults, the game's section
// over them and the command line over both, and every problem of the file
// reported with its line while the rest still applies.
#include "config/run_settings.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/key_codes.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Runs the settings reader against a real file and checks which source wins for each option and
// what is reported. The fixture makes a scratch root with two game folders. Its read() writes the
// configuration, adds --config and the game path to the arguments, parses them, and only then
// reads the settings with standard error captured. Results land in the shared members settings and
// errors, which the tests inspect afterwards. One test skips read() and calls read_game_settings
// directly, where problems come back in a vector instead.
class RunSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orva-run-settings-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Castle Quest");
    fs::create_directories(root_ / "Other Game");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Reads the settings for `game` with `config` as the file; standard error
  // is kept in `errors`.
  ParseResult read(const std::string& config, const std::string& game, std::vector<std::string> args = {}) {
    const std::string path = (root_ / "orva.conf").string();
    std::ofstream(path) << config;
    // The option goes in front and the game path at the back, so a test's own arguments sit
    // between them as they would on a real command line.
    args.insert(args.begin(), {"--config", path});
    args.push_back((root_ / game).string());
    CommandLine accepted;
    const ParseResult r = parse_command_line(args, accepted);
    // Leaves before the capture starts, so settings and errors keep their earlier contents.
    // Callers therefore assert ParseOutcome::Run before looking at either.
    if (r.outcome != ParseOutcome::Run) return r;
    ::testing::internal::CaptureStderr();
    // The full arguments are passed again because the command line has to win over the values
    // taken from the file.
    read_run_settings(args, accepted.game_path, settings);
    // Ends the capture begun above; GoogleTest allows only one capture of standard error at a
    // time.
    errors = ::testing::internal::GetCapturedStderr();
    return r;
  }

  fs::path root_;
  // read() does not reset this, so a test that calls it more than once has to clear it in between.
  RunSettings settings;
  std::string errors;
};

// Exactly eight lines, ending inside [Castle Quest]. A later test appends a line and expects it to
// be number 9 in that section, so changes here move that number.
constexpr const char* CONFIG =
    "[orva]\n"
    "scale = 2\n"
    "volume = 60\n"
    "fullscreen = true\n"
    "[Castle Quest]\n"
    "volume = 30\n"
    "fullscreen = false\n"
    "mute = yes\n";

// Scale is set only in [orva], so Castle Quest inherits 2. Its volume of 30 replaces the default
// 60, and --volume 90 replaces both.
TEST_F(RunSettingsTest, TheGamesSectionOverridesTheDefaultsAndTheCommandLineOverridesBoth) {
  struct Case {
    const char* game;
    std::vector<std::string> args;
    int scale, volume;
    bool full_screen, mute;
  };
  for (const Case& c : std::vector<Case>{
           {"Other Game", {}, 2, 60, true, false},
           {"Castle Quest", {}, 2, 30, false, true},
           {"Castle Quest", {"--volume", "90", "--scale", "1", "--fullscreen"}, 1, 90, true, true},
       }) {
    // Without this, values from the previous case would carry over and could hide an option that
    // was not applied.
    settings = {};
    ASSERT_EQ(read(CONFIG, c.game, c.args).outcome, ParseOutcome::Run);
    SCOPED_TRACE(c.game);
    EXPECT_EQ(settings.game_name, c.game);
    EXPECT_EQ(settings.command_line.scale, c.scale);
    EXPECT_EQ(settings.command_line.volume, c.volume);
    EXPECT_EQ(settings.command_line.full_screen, c.full_screen);
    EXPECT_EQ(settings.command_line.mute, c.mute);
    // True in the first two cases too, where the scale comes from the file and not from the
    // command line.
    EXPECT_TRUE(settings.scale_given);
    EXPECT_EQ(errors, "");
  }
}

// Both sections exist, so the result tells them apart: 7 comes from the name given with --name, 8
// would mean the folder's name was used.
TEST_F(RunSettingsTest, TheGameIsFoundByItsDisplayNameNotItsFolder) {
  ASSERT_EQ(read("[Renamed]\nvolume = 7\n[Castle Quest]\nvolume = 8\n", "Castle Quest", {"--name", "Renamed"}).outcome,
            ParseOutcome::Run);
  EXPECT_EQ(settings.command_line.volume, 7);
}

// The unknown key under [Other Game] is reported although another game is being run, so problems
// are not limited to the sections that apply.
TEST_F(RunSettingsTest, BadKeysAndValuesAreReportedWithFileAndLineAndTheRestApplies) {
  ASSERT_EQ(read("[orva]\n"
                 "scael = 2\n"
                 "volume = loud\n"
                 "scale = 3\n"
                 "fullscreen = maybe\n"
                 "script = run.txt\n"
                 "garbage line\n"
                 "quit-key = ctrl+nothing\n"
                 "soundfont = /no/such.sf2\n"
                 "[Other Game]\n"
                 "sound = off\n"
                 "[Castle Quest]\n"
                 "scale = 99\n",
                 "Castle Quest")
                .outcome,
            ParseOutcome::Run);
  const std::string file = (root_ / "orva.conf").string();
  for (const std::string& line :
       {file + ":2: unknown key scael; ignored",
        file + ":3: volume: ", file + ":5: fullscreen: takes true or false; ignored",
        file + ":6: unknown key script; ignored", file + ":7: expected KEY = VALUE",
        file + ":8: quit-key: unknown key ctrl+nothing", file + ":9: soundfont: ", file + ":11: unknown key sound",
        file + ":13: scale: --scale takes a whole number from 1 to 8; ignored"}) {
    // Matches only part of each message, which leaves the rest of the wording free; the count
    // below then rules out extra reports.
    EXPECT_NE(errors.find("orva: " + line), std::string::npos) << line << "\n" << errors;
  }
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 9) << errors;
  // The good lines still count; the bad game value leaves the default.
  EXPECT_EQ(settings.command_line.scale, 3);
  // No valid volume is left once "loud" is refused, so the built-in 100 stands. Scale differs: 99
  // is refused, but [orva] still supplies 3.
  EXPECT_EQ(settings.command_line.volume, 100);
  EXPECT_EQ(settings.keys.quit, RuntimeKeys{}.quit);
  EXPECT_EQ(settings.command_line.soundfont, "");  // the run goes on without it
}

TEST_F(RunSettingsTest, TheFileAloneRebindsTheRuntimesKeysAndTheController) {
  ASSERT_EQ(read("[orva]\nquit-key = ctrl+w\ncontroller = xbox\ncontroller-speed = 300\n"
                 "[Castle Quest]\ncontroller-x = shift+space\ncontroller-a = mouse-left\ncontroller-b = none\n",
                 "Castle Quest")
                .outcome,
            ParseOutcome::Run);
  EXPECT_EQ(errors, "");
  // The modifier flags start with shift, then ctrl: ctrl+w sets the second, and shift+space below
  // sets the first.
  EXPECT_EQ(settings.keys.quit, (KeyChord{0x0D, {false, true, false}}));
  EXPECT_EQ(settings.controller.choose, "xbox");
  EXPECT_EQ(settings.controller.speed, 300);
  // Button bindings come from the game's section while choose and speed come from [orva], so the
  // two are merged key by key and not swapped as a whole.
  const PadBinding& x = settings.controller.buttons[size_t(PadButton::X)];
  EXPECT_EQ(x.kind, PadBinding::Kind::Key);
  EXPECT_EQ(x.key, (KeyChord{KEY_SPACE, {true, false, false}}));
  EXPECT_EQ(settings.controller.buttons[size_t(PadButton::A)].kind, PadBinding::Kind::Mouse);
  EXPECT_EQ(settings.controller.buttons[size_t(PadButton::B)].kind, PadBinding::Kind::None);
  // Neither the file nor the arguments mention scale here.
  EXPECT_FALSE(settings.scale_given);
}

TEST_F(RunSettingsTest, AGamesOptionsWithoutACommandLineAreItsSectionOverTheDefaults) {
  const std::string path = (root_ / "orva.conf").string();
  // The extra line falls in [Castle Quest], the last section of CONFIG.
  std::ofstream(path) << CONFIG << "bogus = 1\n";
  std::vector<std::string> problems;
  read_game_settings(path, "Castle Quest", settings, problems);
  EXPECT_EQ(settings.command_line.scale, 2);
  EXPECT_EQ(settings.command_line.volume, 30);
  EXPECT_TRUE(settings.command_line.mute);
  // The collected text lacks the "orva: " prefix that the reports on standard error carry.
  EXPECT_EQ(problems, (std::vector<std::string>{path + ":9: unknown key bogus; ignored"}));
  // A fresh object, so the 60 and full screen checked below can only come from this second call
  // and not from the game's 30 and false.
  RunSettings defaults;
  problems.clear();
  read_game_settings(path, "", defaults, problems);
  EXPECT_EQ(defaults.command_line.volume, 60);
  EXPECT_TRUE(defaults.command_line.full_screen);
}

}  // namespace
}  // namespace orva
