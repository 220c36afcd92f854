// The command line and the help text.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <functional>

namespace orva {
namespace {

struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const CommandLine&)> check;
};

class AcceptedOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(AcceptedOptions, AreStored) {
  const OptionCase& c = GetParam();
  CommandLine cl;
  std::vector<std::string> args = c.args;
  args.push_back("game");
  const ParseResult r = parse_command_line(args, cl);
  ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.error;
  EXPECT_EQ(cl.game_path, "game");
  c.check(cl);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, AcceptedOptions,
    ::testing::Values(
        OptionCase{"desktop",
                   {"--fullscreen", "--scale", "3", "--screenshot-dir", "/tmp/shots"},
                   [](const CommandLine& cl) {
                     EXPECT_TRUE(cl.full_screen);
                     EXPECT_EQ(cl.scale, 3);
                     EXPECT_EQ(cl.screenshot_dir, "/tmp/shots");
                     EXPECT_FALSE(cl.headless);
                   }},
        OptionCase{"headless",
                   {"--headless", "--screen", "800x600"},
                   [](const CommandLine& cl) {
                     EXPECT_TRUE(cl.headless);
                     EXPECT_EQ(cl.screen_width, 800);
                     EXPECT_EQ(cl.screen_height, 600);
                   }},
        OptionCase{"names and logs",
                   {"--name", "My Game", "--data-dir", "/tmp/d", "--debug-log", "/tmp/log", "--trace", "-"},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.name, "My Game");
                     EXPECT_EQ(cl.data_dir, "/tmp/d");
                     EXPECT_EQ(cl.debug_log_path, "/tmp/log");
                     EXPECT_EQ(cl.trace_path, "-");
                   }},
        OptionCase{"sound",
                   {"--soundfont", "/tmp/gm.sf2", "--audio-out", "/tmp/out.wav", "--volume", "0", "--mute"},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.soundfont, "/tmp/gm.sf2");
                     EXPECT_EQ(cl.audio_out, "/tmp/out.wav");
                     EXPECT_EQ(cl.volume, 0);
                     EXPECT_TRUE(cl.mute);
                   }},
        OptionCase{"scripted run",
                   {"--script", "run.txt", "--screenshot-at", "1500:a.png", "--screenshot-at", "0:b:c.png"},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.script_path, "run.txt");
                     ASSERT_EQ(cl.screenshots_at.size(), 2u);
                     EXPECT_EQ(cl.screenshots_at[0].at_ms, 1500);
                     EXPECT_EQ(cl.screenshots_at[0].path, "a.png");
                     EXPECT_EQ(cl.screenshots_at[1].at_ms, 0);
                     EXPECT_EQ(cl.screenshots_at[1].path, "b:c.png") << "only the first colon separates";
                   }}),
    [](const ::testing::TestParamInfo<OptionCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(CommandLineOptions, BadValuesAreRefusedNamingTheOption) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> bad = {
      {"--scale", {"0", "9", "-1", "2x", "", "1.5"}},
      {"--volume", {"-1", "101", "loud", ""}},
      {"--screen", {"800", "0x600", "800x", "x600", "99999x10"}},
      {"--screenshot-at", {"", "a.png", "12:", "-5:a.png", "x:a.png"}},
      {"--audio-out", {""}},
      {"--script", {""}},
  };
  for (const auto& [option, values] : bad) {
    for (const std::string& value : values) {
      CommandLine cl;
      const ParseResult r = parse_command_line({option, value, "game"}, cl);
      EXPECT_EQ(r.outcome, ParseOutcome::Error) << option << " " << value;
      EXPECT_NE(r.error.find(option), std::string::npos) << r.error;
    }
    CommandLine cl;
    EXPECT_EQ(parse_command_line({"game", option}, cl).outcome, ParseOutcome::Error) << option << " without a value";
  }
}

TEST(CommandLineOptions, GameIsRequiredAndSingle) {
  CommandLine cl;
  EXPECT_EQ(parse_command_line({}, cl).outcome, ParseOutcome::Error);
  EXPECT_EQ(parse_command_line({"a", "b"}, cl).outcome, ParseOutcome::Error);
  EXPECT_EQ(parse_command_line({"--frobnicate", "a"}, cl).outcome, ParseOutcome::Error);
  EXPECT_EQ(parse_command_line({"--help"}, cl).outcome, ParseOutcome::Help);
  EXPECT_EQ(parse_command_line({"--version"}, cl).outcome, ParseOutcome::Version);
}

TEST(CommandLineOptions, HelpListsEveryOptionKeyAndVariable) {
  const std::string help = usage_text();
  for (const char* text :
       {"--headless", "--screen", "--name", "--data-dir", "--debug-log", "--trace", "--fullscreen", "--scale",
        "--screenshot-dir", "--soundfont", "--audio-out", "--volume", "--mute", "--script", "--screenshot-at",
        "--help", "--version", "Ctrl+Q", "Alt+Enter", "Ctrl+F12", "ORVA_SOUNDFONT", "ORVA_PDF_VIEWER",
        "XDG_DATA_HOME", "Printouts"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orva
