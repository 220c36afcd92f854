// The desktop options of the command line and the help text.
#include "shell/options.h"

#include <gtest/gtest.h>

namespace orva {
namespace {

TEST(CommandLineOptions, DesktopOptions) {
  CommandLine cl;
  ASSERT_EQ(parse_command_line({"--fullscreen", "--scale", "3", "--screenshot-dir", "/tmp/shots", "game"}, cl).outcome,
            ParseOutcome::Run);
  EXPECT_TRUE(cl.full_screen);
  EXPECT_EQ(cl.scale, 3);
  EXPECT_EQ(cl.screenshot_dir, "/tmp/shots");
  EXPECT_FALSE(cl.headless);
  EXPECT_EQ(cl.game_path, "game");
}

TEST(CommandLineOptions, BadScalesAreRefused) {
  for (const char* bad : {"0", "9", "-1", "2x", "", "1.5"}) {
    CommandLine cl;
    const ParseResult r = parse_command_line({"--scale", bad, "game"}, cl);
    EXPECT_EQ(r.outcome, ParseOutcome::Error) << bad;
    EXPECT_NE(r.error.find("--scale"), std::string::npos);
  }
  CommandLine cl;
  EXPECT_EQ(parse_command_line({"game", "--scale"}, cl).outcome, ParseOutcome::Error);
}

TEST(CommandLineOptions, HelpListsTheRuntimesKeys) {
  const std::string help = usage_text();
  for (const char* text : {"--headless", "--fullscreen", "--scale", "--screenshot-dir", "Ctrl+Q", "Alt+Enter", "Ctrl+F12"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orva
