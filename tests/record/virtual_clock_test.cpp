// Scripted runs under the virtual clock: the game's clock, its ticks and its
// pauses follow the script's time, so a run replayed gives the same events
// and the same screens every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orva_process.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{20000};

// Every fast tick draws the next column of a strip and every slow tick a
// mark under it, so a screenshot shows how many ticks came before it; a key
// pauses the game for 200 ms and answers with the clock read after the pause.
const char* const GAME = R"(
.default_entry idle
.entry EV_CHAR_KEY_DOWN, on_key_down
.entry EV_FAST_TICK, on_fast_tick
.entry EV_SLOW_TICK, on_slow_tick
.entry EV_CLOSE_REQUEST, allow

idle:
    li.w r8e, 0
    halt
allow:
    li.w r8e, 1
    halt

on_fast_tick:
    ld.d r40, [column]
    add.d r40, 2
    st.d r40, [column]
    li.d r38, 0x0000FF
    li.w r8c, 100
    li.w r88, 110
    br strip
on_slow_tick:
    ld.d r40, [column]
    li.d r38, 0x00C000
    li.w r8c, 112
    li.w r88, 120
strip:
    li.d r3c, 0
    mov.w r8e, r40
    mov.w r8a, r40
    svc SVC_FILL_RECT_FILL
    br idle

on_key_down:
    li.d r3c, 200
    svc SVC_SLEEP_MS
    svc SVC_GET_MILLISECONDS
    mov.w r8e, r3c
    halt

column: .dword 0
)";

const char* const SCRIPT = R"(
100  key a
333  key b
+7   key c
1700 quit
)";

std::vector<std::string> run_args(const GameFolder& game, const std::string& prefix) {
  std::vector<std::string> a = {"--headless", "--script", game.file("play.script")};
  for (const char* at : {"450", "1000", "1600"}) {
    a.push_back("--screenshot-at");
    a.push_back(std::string(at) + ":" + game.file(prefix + at + ".png"));
  }
  return a;
}

TEST(VirtualClock, ReplaysGiveTheSameEventsAndScreensEveryTime) {
  GameFolder game(GAME);
  {
    std::FILE* f = std::fopen(game.file("play.script").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(SCRIPT, f);
    std::fclose(f);
  }
  std::vector<std::string> first_events;
  std::vector<std::string> first_shots;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string prefix = "run" + std::to_string(run) + "-";
    OrvaProcess orva(game, run_args(game, prefix));
    ASSERT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
    const std::vector<std::string> events = event_lines(orva.trace_text());
    std::vector<std::string> shots;
    for (const char* at : {"450", "1000", "1600"}) shots.push_back(read_text_file(game.file(prefix + at + ".png")));
    if (run == 0) {
      first_events = events;
      first_shots = shots;
      for (const std::string& shot : shots) ASSERT_FALSE(shot.empty()) << orva.stderr_text();
      // The clock read after each key's pause: the key's time in the script
      // (333 comes at the tick of 335) and the 200 ms of the pause before it.
      std::vector<std::string> keys;
      for (const std::string& line : events) {
        if (line.rfind("EV_CHAR_KEY_DOWN ", 0) == 0) keys.push_back(line.substr(line.rfind(' ') + 1));
      }
      EXPECT_EQ(keys, (std::vector<std::string>{"300", "535", "735"}));
      continue;
    }
    EXPECT_EQ(events, first_events);
    for (size_t i = 0; i < shots.size(); ++i)
      EXPECT_TRUE(shots[i] == first_shots[i]) << "screenshot " << i << " differs";
  }
}

// The virtual clock needs the headless main loop; a value it does not know
// is refused.
TEST(VirtualClock, IsRefusedWhereItCannotRun) {
  GameFolder game(GAME);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--clock", "virtual"}, std::vector<std::string>{"--headless", "--clock", "later"}}) {
    OrvaProcess orva(game, args);
    EXPECT_EQ(orva.wait(LONG), 2) << orva.stderr_text();
  }
}

}  // namespace
}  // namespace orva::test
