// `.default_entry`: every EntryVector word that no `.entry` gives holds its
// target, wherever the `.entry` lines are; an image made so runs each
// unlisted event at the default.
#include <gtest/gtest.h>

#include "assemble_helpers.h"
#include "support/assembled_program.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// EV_INIT and EV_CLOSE_REQUEST have entries of their own, one given before
// the default and one after it; the default names a label defined later.
const char* const GAME = R"(
.entry EV_INIT, on_init
.default_entry idle
.entry EV_CLOSE_REQUEST, allow

on_init:
    li.w r8e, 3
    halt
allow:
    li.w r8e, 1
    halt
idle:
    li.w r8e, 7
    halt
)";

TEST(DefaultEntry, FillsEveryWordThatNoEntryGives) {
  const asm_tool::AssemblyResult r = asm_tool::assemble(GAME, "default.zbs");
  ASSERT_TRUE(r.ok) << r.diagnostics_text();
  const uint32_t on_init = 0xC0, allow = 0xC6, idle = 0xCC;
  for (uint32_t code = 0x34; code <= 0x7C; code += 4) {
    const uint32_t expected = code == EV_INIT ? on_init : code == EV_CLOSE_REQUEST ? allow : idle;
    EXPECT_EQ(read_le(r.image, code, 4), expected) << "entry word " << code;
  }
}

TEST(DefaultEntry, UnlistedEventsRunTheDefault) {
  Machine m;
  load_program(m, GAME);
  const struct {
    uint16_t code;
    uint16_t result;
  } runs[] = {{EV_INIT, 3}, {EV_START, 7}, {EV_CLOSE_REQUEST, 1}, {EV_CHAR, 7}, {EV_SLOW_TICK, 7}, {EV_QUIT, 7}};
  for (const auto& run : runs) {
    SCOPED_TRACE(event_name(run.code));
    const ExecResult r = vm_run_event_bounded(m, run.code, 0, 0, 0, 1000);
    EXPECT_EQ(r.status, ExecStatus::Halted);
    EXPECT_EQ(r.result, run.result);
  }
}

TEST(DefaultEntry, MistakesAreReported) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"s: halt\n.default_entry s\n.default_entry s\n", "game.zbs:3: error: duplicate '.default_entry'"},
      {".default_entry\n", "game.zbs:1: error: wrong number of operands for '.default_entry'"},
      {"s: halt\n.default_entry s, s\n", "game.zbs:2: error: wrong number of operands for '.default_entry'"},
      {".default_entry nowhere\n", "game.zbs:1: error: undefined symbol 'nowhere'"},
      {".default_entry 0x100000000\n", "game.zbs:1: error: operand out of range for '.default_entry'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const asm_tool::AssemblyResult r = asm_tool::assemble(c.source, "game.zbs");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.diagnostics_text().find(c.message), std::string::npos) << r.diagnostics_text();
  }
}

// Words left without an entry are named in a warning unless a default is
// given; the image is written either way.
TEST(DefaultEntry, EntriesLeftOutAreWarnedAbout) {
  const struct {
    const char* source;
    const char* warning;  // nullptr: none
  } cases[] = {
      {GAME, nullptr},
      {"s: halt\n.entry EV_INIT, s\n",
       "game.zbs: warning: no '.entry' and no '.default_entry' for EV_ACTIVATE, EV_SCREEN_RESET, EV_CHAR_KEY_DOWN, "
       "EV_CHAR_KEY_UP, EV_START,"},
      {"s: halt\n.entry EV_INIT, s\n", "EV_CLOSE_REQUEST, EV_QUIT: these events start at address 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const asm_tool::AssemblyResult r = asm_tool::assemble(c.source, "game.zbs");
    EXPECT_TRUE(r.ok) << r.diagnostics_text();
    EXPECT_FALSE(r.image.empty());
    if (!c.warning) {
      EXPECT_TRUE(r.warnings.empty()) << r.diagnostics_text();
      continue;
    }
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].text().find(c.warning), std::string::npos) << r.warnings[0].text();
    EXPECT_EQ(r.warnings[0].text().find("EV_INIT"), std::string::npos) << "EV_INIT has an entry";
  }
}

}  // namespace
}  // namespace orva::test
