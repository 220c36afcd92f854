// A scripted run of the orva program recorded with --record, and the
// recording played with --script: the game receives the same input and
// shows the same screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orva_process.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
// An upper limit for each of the two waits, not a pause. The script quits at 1800, so a run gets
// near this limit only when the program hangs.
constexpr milliseconds LONG{20000};

// Every click leaves a blue square where it was, every character a bar whose
// height is the character's code, every wheel step moves a red mark. (The
// wheel steps come apart: a step that arrives while the game still handles
// the one before is dropped, which would make the two runs differ.)
const char* const GAME = R"(
.entry EV_ACTIVATE, idle
.entry EV_SCREEN_RESET, idle
.entry EV_CHAR_KEY_DOWN, idle
.entry EV_CHAR_KEY_UP, idle
.entry EV_INIT, idle
.entry EV_START, idle
.entry EV_MINIMIZE, idle
.entry EV_WINDOW_MOVED, idle
.entry EV_CLIENT_SIZE, idle
.entry EV_MOUSE_MOVE, idle
.entry EV_KEY_DOWN, on_key_down
.entry EV_KEY_UP, idle
.entry EV_CHAR, on_char
.entry EV_FAST_TICK, idle
.entry EV_SLOW_TICK, idle
.entry EV_MUSIC_END, idle
.entry EV_CLOSE_REQUEST, allow
.entry EV_QUIT, idle

idle:
    li.w r8e, 0
    halt
allow:
    li.w r8e, 1
    halt

on_key_down:
    cmp.d r3c, 1
    bz click
    cmp.d r3c, 0x8003
    bz wheel
    br idle
click:                          ; a 10 x 10 blue square at x | y << 16
    li.d r3c, 0
    mov.w r8e, r34
    mov.w r8c, r36
    mov.w r8a, r34
    add.w r8a, 9
    mov.w r88, r36
    add.w r88, 9
    li.d r38, 0xFF0000
    svc SVC_FILL_RECT_FILL
    br idle
wheel:                          ; the mark moves 8 pixels a step
    ld.d r40, [mark]
    mul.d r38, 8
    add.d r40, r38
    st.d r40, [mark]
    li.d r3c, 0
    mov.w r8e, r40
    li.w r8c, 300
    mov.w r8a, r40
    add.w r8a, 5
    li.w r88, 305
    li.d r38, 0x0000FF
    svc SVC_FILL_RECT_FILL
    br idle

on_char:                        ; a bar as high as the character's code
    ld.d r40, [column]
    add.d r40, 6
    st.d r40, [column]
    mov.d r44, r3c
    li.d r3c, 0
    mov.w r8e, r40
    li.w r8c, 200
    mov.w r8a, r40
    add.w r8a, 3
    li.w r88, 200
    add.w r88, r44
    li.d r38, 0x00C000
    svc SVC_FILL_RECT_FILL
    br idle

column: .dword 0
mark:   .dword 200
)";

// A time with a plus counts from the step before, so the second fullscreen falls at 900 + 300 =
// 1200, while the final 1800 is absolute. The screenshot at 1000 therefore shows the full screen
// and the ones at 1500 and 1750 the window after the switch back. Moving a step means checking
// those times again.
const char* const SCRIPT = R"(
300  type Hi, there; [ok] = 1/2!
+50  key shift+/
+0   key `
+20  click 40 40
+20  down 60 40
+30  move 70 50
+30  up 80 50
+20  click 100 60 right
+20  wheel 200 300 1
+20  wheel 200 300 1
+20  wheel 200 300 -1
+20  key ctrl+a
+50  resize 800 500
+300 fullscreen
+300 fullscreen
1800 quit
)";

// Reduces a trace to its input events, in trace order. Other events, such as ticks and size
// changes, are left out, so a difference in them does not fail the comparison of the two runs.
std::vector<std::string> input_events(const std::string& trace) {
  std::vector<std::string> out;
  for (const std::string& line : event_lines(trace)) {
    for (const char* name : {"EV_CHAR", "EV_CHAR_KEY_DOWN", "EV_CHAR_KEY_UP", "EV_KEY_DOWN", "EV_KEY_UP",
                             "EV_MOUSE_MOVE", "EV_CLOSE_REQUEST"}) {
      // The space after the name makes the prefix exact: without it EV_CHAR would also match
      // EV_CHAR_KEY_DOWN, and such a line would be added twice.
      if (line.rfind(std::string(name) + " ", 0) == 0) out.push_back(line);
    }
  }
  return out;
}

TEST(RecordReplay, APlayedRecordingGivesTheSameEventsAndScreens) {
  GameFolder game(GAME);
  {
    std::FILE* f = std::fopen(game.file("play.script").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(SCRIPT, f);
    // Closing writes out the buffered text, which must be in the file before the program starts
    // and reads it.
    std::fclose(f);
  }
  // The colon belongs to the option's value, time:path. It is cut off again where the time becomes
  // part of a file name, so "1000:" leads to 1000:<folder>/recorded-1000.png.
  const std::vector<std::string> shots = {"1000:", "1500:", "1750:"};
  auto args = [&](const std::string& script, const std::string& prefix) {
    std::vector<std::string> a = {"--headless", "--screen", "1280x1024", "--script", script};
    for (const std::string& at : shots) {
      a.push_back("--screenshot-at");
      a.push_back(at + game.file(prefix + at.substr(0, at.size() - 1) + ".png"));
    }
    return a;
  };

  auto recorded = args(game.file("play.script"), "recorded-");
  // Only the first run records. Apart from this option the two command lines differ just in the
  // script and the screenshot prefix.
  recorded.insert(recorded.begin(), {"--record", game.file("recording.script")});
  OrvaProcess first(game, recorded);
  ASSERT_EQ(first.wait(LONG), 0) << first.stderr_text();
  const std::vector<std::string> first_events = input_events(first.trace_text());
  const std::string recording = read_text_file(game.file("recording.script"));
  // The recording holds what happened and not the script's own words: a click is stored as a
  // button press with its position, and the two fullscreen toggles as "on" and "off".
  for (const char* step : {"keydown shift+/", "keydown `", "down 40 40 left", "move 70 50", "up 80 50 left",
                           "down 100 60 right", "wheel 200 300 1", "wheel 200 300 -1", "keydown ctrl+a",
                           "resize 800 500", "fullscreen on", "fullscreen off", "quit"}) {
    EXPECT_NE(recording.find(step), std::string::npos) << step << " not in\n" << recording;
  }
  // Going full screen gives the window the size 1280x1024 set above. Playing "fullscreen on"
  // brings that size about again, so it must not be recorded as a resize of its own.
  EXPECT_EQ(recording.find("resize 1280"), std::string::npos) << "the full-screen size is the switch's\n" << recording;

  OrvaProcess second(game, args(game.file("recording.script"), "replayed-"));
  ASSERT_EQ(second.wait(LONG), 0) << second.stderr_text();
  // Compares whole lines in order, so a changed argument, a lost event or a swapped pair all fail.
  EXPECT_EQ(input_events(second.trace_text()), first_events) << recording;
  for (const std::string& at : shots) {
    const std::string ms = at.substr(0, at.size() - 1);
    const std::string a = read_text_file(game.file("recorded-" + ms + ".png"));
    const std::string b = read_text_file(game.file("replayed-" + ms + ".png"));
    // Two empty texts would compare equal below, so each time needs a picture with content.
    EXPECT_FALSE(a.empty()) << ms;
    // A plain comparison inside EXPECT_TRUE keeps the binary PNG bytes out of the failure message.
    EXPECT_TRUE(a == b) << "the screenshots at " << ms << " ms differ";
  }
}

// A scripted burst of 100,000 keys all due at once, far beyond what the
// machine's queue holds: the player waits for room, so the game receives
// every key, in the order of the script.
TEST(ScriptBurst, EveryKeyOfABurstArrivesInOrder) {
  GameFolder game(GAME);
  constexpr int KEYS = 100000;
  const char* const keys[] = {"a", "b", "c"};
  {
    std::FILE* f = std::fopen(game.file("burst.script").c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < KEYS; ++i) std::fprintf(f, "%s key %s\n", i == 0 ? "300" : "+0", keys[i % 3]);
    std::fputs("+0 quit\n", f);
    std::fclose(f);
  }
  OrvaProcess run(game, {"--headless", "--script", game.file("burst.script")});
  ASSERT_EQ(run.wait(LONG), 0) << run.stderr_text();
  std::vector<std::string> downs;
  for (const std::string& line : event_lines(run.trace_text())) {
    if (line.rfind("EV_CHAR_KEY_DOWN ", 0) == 0) downs.push_back(line.substr(0, line.find(' ', 17)));
  }
  ASSERT_EQ(downs.size(), size_t{KEYS});
  for (int i = 0; i < 3; ++i) EXPECT_NE(downs[i], downs[(i + 1) % 3]);
  for (int i = 3; i < KEYS; ++i) {
    if (downs[i] != downs[i - 3]) {
      ADD_FAILURE() << "key " << i << " is " << downs[i] << ", not " << downs[i - 3];
      break;
    }
  }
  EXPECT_EQ(count_events(run.trace_text(), "EV_CHAR"), KEYS);
}

}  // namespace
}  // namespace orva::test
