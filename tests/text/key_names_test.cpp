// Control-key names in the game's texts: rewritten to the command key's
// where that key is called "Cmd", left alone where it is called "Ctrl".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/text_key_names.h"
#include "runtime/host_service_state.h"

namespace orva {
namespace {

// Runs the rewrite on `text` in a buffer with its 0 byte and a guard byte,
// and returns the buffer up to its first 0 byte.
std::string rewritten(const std::string& text) {
  std::vector<uint8_t> buf(text.begin(), text.end());
  buf.push_back(0);
  buf.push_back('!');
  const size_t n = replace_key_names(buf.data(), text.size());
  EXPECT_EQ(buf[n], 0) << text;
  EXPECT_EQ(buf.back(), '!') << "wrote past the text: " << text;
  return std::string(reinterpret_cast<const char*>(buf.data()), n);
}

TEST(ReplaceKeyNames, RewritesEveryControlKeyName) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Press Ctrl-Q", "Press Cmd-Q"},
      {"CTRL", "CMD"},
      {"ctrl", "ctrl"},  // case-sensitive
      {"Ctrl+X", "Cmd+X"},
      {"xCTLx", "xCMDx"},  // inside longer words too
      {"Ctl Ctl", "Cmd Cmd"},
      {"CtrlCtrl", "CmdCmd"},
      {"CTRL+CtrlC", "CMD+CmdC"},
      {"Ctr", "Ctr"},
      {"", ""},
      {"no keys here", "no keys here"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewritten(c.in), c.out) << c.in;
}

TEST(ReplaceKeyNames, FollowsThePlatformsCommandKeyName) {
  EXPECT_TRUE(key_names_need_rewrite("Cmd"));
  EXPECT_FALSE(key_names_need_rewrite("Ctrl"));
  EXPECT_FALSE(key_names_need_rewrite(HostServiceState{}.command_key_name));  // Linux keeps "Ctrl"

  char text[] = "Press Ctrl-Q";
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(text), std::strlen(text));
  TextState linux_text;
  EXPECT_EQ(prepare_text(linux_text, bytes), "Press Ctrl-Q");
  EXPECT_STREQ(text, "Press Ctrl-Q");

  TextState cmd_text;
  cmd_text.rewrite_key_names = true;
  EXPECT_EQ(prepare_text(cmd_text, bytes), "Press Cmd-Q");
  EXPECT_STREQ(text, "Press Cmd-Q");  // the game's copy changes too
}

}  // namespace
}  // namespace orva
