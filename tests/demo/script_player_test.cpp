// The script player: parsing scripts and --screenshot-at values, and playing
// steps into a target that records what it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/key_codes.h"
#include "shell/script_player.h"
#include "vm/event_queue.h"

namespace orva {
namespace {

// ---------------------------------------------------------------------------
// Key names.

TEST(ScriptKeyNames, NamesReachTheKeysOfTheirVirtualKeyCodes) {
  // Keys are checked through their virtual-key codes, so the table needs no raw key codes. It also
  // shows that case does not matter ("Z", "CODE:2b"), that some keys have two names, and that
  // "code:" takes the key code in hexadecimal.
  const struct {
    const char* name;
    int vk;
  } cases[] = {{"a", 65},        {"Z", 90},       {"0", 48},     {"9", 57},    {"space", 32},    {"return", 13},
               {"enter", 13},    {"escape", 27},  {"esc", 27},   {"tab", 9},   {"backspace", 8}, {"delete", 46},
               {"left", 37},     {"up", 38},      {"right", 39}, {"down", 40}, {"f1", 112},      {"f12", 123},
               {"pageup", 33},   {"home", 36},    {",", 188},    {"/", 191},   {"shift", 16},    {"alt", 18},
               {"code:57", 101}, {"CODE:2b", 188}};
  for (const auto& c : cases) {
    const int code = script_key_code(c.name);
    // Stops the test here, so vk_for_key is not asked about NO_KEY.
    ASSERT_NE(code, NO_KEY) << c.name;
    EXPECT_EQ(vk_for_key(code), c.vk) << c.name;
  }
  // Every key code has a name that leads back to it.
  for (int code = 0; code < 128; ++code) EXPECT_EQ(script_key_code(script_key_name(code)), code) << code;
  // Return has two accepted names, "return" and "enter"; the way back from the code has to settle
  // on one.
  EXPECT_EQ(script_key_name(KEY_RETURN), "return");
  EXPECT_EQ(script_key_name(0x4C), "code:4c");  // the keypad's Enter
  // The main Return key, not the keypad's Enter (same virtual-key code).
  EXPECT_EQ(script_key_code("return"), KEY_RETURN);
  // Ctrl is the command key, which reaches the image as a modifier change.
  EXPECT_EQ(script_key_code("ctrl"), KEY_COMMAND);
  // Function keys end at f12, a name must match in full, and a combination such as ctrl+a is for
  // the script parser to split, not for this lookup. After "code:" come two hex digits up to 7f:
  // 80 is 128, one past the last key code.
  for (const char* unknown : {"", "f13", "f0", "shiftt", "!", "ctrl+a", "code:80", "code:5", "code:xy"}) {
    EXPECT_EQ(script_key_code(unknown), NO_KEY) << unknown;
  }
}

// ---------------------------------------------------------------------------
// Parsing.

ScriptStep only_step(const std::string& text) {
  Script script;
  std::string error;
  // EXPECT rather than ASSERT, because googletest's fatal checks need a function that returns
  // void.
  EXPECT_TRUE(parse_script(text, script, error)) << text << ": " << error;
  EXPECT_EQ(script.steps.size(), 1u) << text;
  // After a failed parse the caller gets a default step, so its own checks fail without reading an
  // empty vector.
  return script.steps.empty() ? ScriptStep{} : script.steps[0];
}

TEST(ScriptParsing, EachActionReadsItsOperands) {
  {
    const ScriptStep s = only_step("1500 click 10 20 right");
    EXPECT_EQ(s.at_ms, 1500u);
    EXPECT_EQ(s.action, ScriptAction::Click);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.button, BUTTON_RIGHT);
  }
  {
    // Leading blanks, several spaces between words and a trailing comment are all skipped.
    const ScriptStep s = only_step("  7 down 3 4   # left by default");
    EXPECT_EQ(s.action, ScriptAction::ButtonDown);
    EXPECT_EQ(s.button, BUTTON_LEFT);
    // Lines count from 1.
    EXPECT_EQ(s.line, 1);
  }
  {
    // Everything before the last "+" is a modifier, in any case; the last name is the key. Ctrl
    // sets `command`, and Alt would set `option`.
    const ScriptStep s = only_step("0 key Ctrl+Shift+S");
    EXPECT_EQ(s.action, ScriptAction::Key);
    EXPECT_EQ(s.key_code, script_key_code("s"));
    EXPECT_TRUE(s.modifiers.command);
    EXPECT_TRUE(s.modifiers.shift);
    EXPECT_FALSE(s.modifiers.option);
  }
  {
    const ScriptStep s = only_step("0 keyup alt");
    EXPECT_EQ(s.action, ScriptAction::KeyUp);
    // A modifier standing alone is the key itself.
    EXPECT_EQ(s.key_code, KEY_OPTION);
  }
  {
    const ScriptStep s = only_step("5 wheel 100 200 -3");
    EXPECT_EQ(s.action, ScriptAction::Wheel);
    EXPECT_EQ(s.wheel_steps, -3);
  }
  {
    const ScriptStep s = only_step("5 resize 1024 768");
    EXPECT_EQ(s.action, ScriptAction::Resize);
    // A resize has no fields of its own: x carries the width and y the height.
    EXPECT_EQ(s.x, 1024);
    EXPECT_EQ(s.y, 768);
  }
  {
    // The text of type and screenshot is the rest of the line, inner spaces
    // and '#' included; " #" starts a comment.
    const ScriptStep s = only_step("9 type  Ada #1 Lovelace  ");
    EXPECT_EQ(s.action, ScriptAction::Type);
    // The extra blank before the text is dropped, and " #" cuts off the rest of the line.
    EXPECT_EQ(s.text, "Ada");
    EXPECT_EQ(only_step("9 type a#b").text, "a#b");
    EXPECT_EQ(only_step("9 screenshot my shots/a.png").text, "my shots/a.png");
    // The two UTF-8 bytes of the letter pass through unchanged.
    EXPECT_EQ(only_step("9 text \xC3\xA9").text, "\xC3\xA9");
  }
  EXPECT_EQ(only_step("1 fullscreen").action, ScriptAction::FullScreen);
  // Action words, like key names, may be written in any case.
  EXPECT_EQ(only_step("1 CLOSE").action, ScriptAction::Close);
  EXPECT_EQ(only_step("1 quit").action, ScriptAction::Quit);
  EXPECT_EQ(only_step("1 move 5 6").action, ScriptAction::Move);
}

TEST(ScriptParsing, RelativeTimesCountFromTheLineBeforeAndStepsSortStably) {
  Script script;
  std::string error;
  ASSERT_TRUE(
      parse_script("# a comment\n"
                   "\n"
                   "1000 key a\n"
                   "+250 key b\r\n"
                   "500 key c\n"
                   "+0 key d\n"
                   "1250 key e\n",
                   script, error))
      << error;
  std::vector<std::pair<uint32_t, int>> got;
  for (const ScriptStep& s : script.steps) got.emplace_back(s.at_ms, s.line);
  // c and d at 500 (d is relative to c), then a, then b and e at 1250 in file order.
  const std::vector<std::pair<uint32_t, int>> expected = {{500, 5}, {500, 6}, {1000, 3}, {1250, 4}, {1250, 7}};
  EXPECT_EQ(got, expected);
}

TEST(ScriptParsing, FaultsNameTheirLine) {
  // Each text has one fault. The last one, 86400001, is a millisecond more than a day (24 * 60 *
  // 60 * 1000) and is refused as a time.
  const struct {
    const char* text;
    const char* reason;  // part of the message
  } cases[] = {
      {"abc key a", "time"},
      {"-5 key a", "time"},
      {"100", "no action"},
      {"100 jump 1 2", "unknown action"},
      {"100 key", "key NAME"},
      {"100 key nosuchkey", "unknown key"},
      {"100 key hyper+a", "unknown key"},
      {"100 click 1", "click X Y"},
      {"100 click 1 2 sideways", "unknown button"},
      {"100 click 1 two", "coordinates"},
      {"100 move 1 2 3", "move X Y"},
      {"100 wheel 1 2 0", "nonzero"},
      {"100 resize 0 600", "positive"},
      {"100 type", "nothing to type"},
      {"100 screenshot", "FILE.png"},
      {"100 quit now", "quit"},
      {"100 fullscreen maybe", "on|off"},
      {"86400001 quit", "time"},
  };
  for (const auto& c : cases) {
    Script script;
    std::string error;
    const std::string text = std::string("0 key a\n") + c.text + "\n";
    EXPECT_FALSE(parse_script(text, script, error)) << c.text;
    EXPECT_NE(error.find("line 2: "), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(ScriptParsing, ScreenshotAtValues) {
  ScriptStep step;
  std::string error;
  ASSERT_TRUE(parse_screenshot_at("1500:out/title.png", step, error)) << error;
  EXPECT_EQ(step.at_ms, 1500u);
  EXPECT_EQ(step.action, ScriptAction::Screenshot);
  EXPECT_EQ(step.text, "out/title.png");
  ASSERT_TRUE(parse_screenshot_at("0:c:/x.png", step, error));  // only the first colon separates
  EXPECT_EQ(step.text, "c:/x.png");
  // In order: nothing at all, no colon, no time, a time with a letter in it, a negative time, and
  // no file name.
  for (const char* bad : {"", "1500", ":a.png", "15x:a.png", "-1:a.png", "100:"}) {
    EXPECT_FALSE(parse_screenshot_at(bad, step, error)) << bad;
  }
}

TEST(ScriptParsing, CommandLineScreenshotsFollowScriptStepsOfTheSameTime) {
  Script script;
  std::string error;
  ASSERT_TRUE(parse_script("100 key a\n200 key b\n", script, error));
  ScriptStep at100, at50;
  ASSERT_TRUE(parse_screenshot_at("100:x.png", at100, error));
  ASSERT_TRUE(parse_screenshot_at("50:y.png", at50, error));
  // The extra steps are handed over out of order on purpose: 50 must move ahead of the script's
  // first step, while at 100 the script's key goes first and the screenshot follows it.
  merge_steps(script, {at100, at50});
  ASSERT_EQ(script.steps.size(), 4u);
  EXPECT_EQ(script.steps[0].text, "y.png");
  EXPECT_EQ(script.steps[1].action, ScriptAction::Key);
  EXPECT_EQ(script.steps[2].text, "x.png");
  EXPECT_EQ(script.steps[3].at_ms, 200u);
}

// ---------------------------------------------------------------------------
// Playing.

class RecordingTarget final : public ScriptTarget {
 public:
  // Writes one line of text per accepted event, so a test can compare a whole run as a list of
  // strings.
  RuntimeCommand input(const InputEvent& e) override {
    // A queue of `capacity` events drops what does not fit, as the machine's does.
    if (queued >= capacity) {
      // A dropped event is counted but not logged.
      ++dropped;
      return RuntimeCommand::None;
    }
    // Nothing in this class lowers the count; a test that limits `capacity` has to do so itself to
    // play the machine taking events.
    ++queued;
    std::string entry;
    switch (e.kind) {
      case InputKind::KeyDown: entry = "down " + std::to_string(e.key_code); break;
      case InputKind::KeyUp: entry = "up " + std::to_string(e.key_code); break;
      case InputKind::Text: entry = "text " + e.text; break;
      case InputKind::ButtonDown: entry = "press " + std::to_string(e.button); break;
      case InputKind::ButtonUp: entry = "release " + std::to_string(e.button); break;
      case InputKind::PointerMove: entry = "move"; break;
      case InputKind::Wheel:
        // Vertical movement comes first, then horizontal. The cast keeps whole steps readable, so
        // -1.0 is logged as -1.
        entry = "wheel " + std::to_string(static_cast<int>(e.wheel_dy)) + "," +
                std::to_string(static_cast<int>(e.wheel_dx));
        break;
      default: entry = "controller " + std::to_string(e.control); break;
    }
    // Only pointer events carry a position worth comparing, so key and text entries stay free of
    // it.
    if (e.kind == InputKind::ButtonDown || e.kind == InputKind::ButtonUp || e.kind == InputKind::PointerMove ||
        e.kind == InputKind::Wheel) {
      entry += " @" + std::to_string(e.x) + "," + std::to_string(e.y);
    }
    if (e.modifiers.shift) entry += " +shift";
    if (e.modifiers.command) entry += " +ctrl";
    log.push_back(entry);
    // Ctrl+Q is the one input answered with a command. The press is already logged by now, so the
    // "quit" that the player sends in response comes after it and before the release.
    return e.kind == InputKind::KeyDown && e.modifiers.command && e.key_code == KEY_Q ? RuntimeCommand::Quit
                                                                                      : RuntimeCommand::None;
  }
  // Cannot wrap below zero as long as `capacity` is not reduced under `queued`, since input()
  // stops accepting at the limit.
  uint32_t input_room() override { return capacity - queued; }
  void window_notice(WindowNotice notice) override {
    log.push_back(notice == WindowNotice::CloseButton ? "close" : "notice");
  }
  void resize_view(int w, int h) override { log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
  void toggle_full_screen() override {
    log.push_back("fullscreen");
    // The state has to follow the toggle, because "fullscreen on" and "fullscreen off" depend on
    // it to decide whether to toggle at all.
    in_full_screen = !in_full_screen;
  }
  bool full_screen() override { return in_full_screen; }
  void quit_request() override { log.push_back("quit"); }
  bool screen_settled() override { return settled; }
  bool screenshot(const std::string& path) override {
    // The attempt is logged even when the result is a failure to write.
    log.push_back("shot " + path);
    return writable;
  }

  std::vector<std::string> log;
  // Practically without limit by default, so only a test that sets it makes the player wait for
  // room.
  uint32_t capacity = UINT32_MAX;
  uint32_t queued = 0;  // events the machine has not taken yet
  int dropped = 0;
  bool settled = true;
  bool writable = true;
  bool in_full_screen = false;
};

Script script_of(const std::string& text) {
  Script script;
  std::string error;
  EXPECT_TRUE(parse_script(text, script, error)) << error;
  return script;
}

TEST(ScriptPlaying, StepsRunWhenTheirTimeHasCome) {
  RecordingTarget target;
  ScriptPlayer player(script_of("100 move 1 2\n100 close\n300 fullscreen\n"), target);
  // A step is due from its exact millisecond on: at 99 nothing happens, at 100 both steps of that
  // time run in file order.
  player.advance(99);
  EXPECT_TRUE(target.log.empty());
  player.advance(100);
  EXPECT_EQ(target.log, (std::vector<std::string>{"move @1,2", "close"}));
  player.advance(299);
  EXPECT_FALSE(player.finished());
  // A call that comes long after the due time still runs the step.
  player.advance(5000);
  EXPECT_EQ(target.log.back(), "fullscreen");
  EXPECT_TRUE(player.finished());
}

TEST(ScriptPlaying, EachActionReachesTheTargetAsThePlatformWouldReportIt) {
  // Key codes are turned into text as the target logs them, so the table below holds no raw key
  // numbers.
  const std::string a = std::to_string(script_key_code("a"));
  const std::string shift = std::to_string(KEY_SHIFT);
  const std::string ret = std::to_string(KEY_RETURN);
  const std::string space = std::to_string(KEY_SPACE);
  // In "type aA!", the capital brings its own Shift press and release, while "!" names no key and
  // arrives as text alone. A released modifier is missing from its own event, but others named
  // with it stay held. Four full-screen steps give three toggles, since the second "on" finds the
  // screen already full.
  const struct {
    const char* step;
    std::vector<std::string> expected;
  } cases[] = {
      {"0 key a", {"down " + a, "text a", "up " + a}},
      {"0 key shift+a", {"down " + a + " +shift", "text A +shift", "up " + a + " +shift"}},
      {"0 key ctrl+a", {"down " + a + " +ctrl", "up " + a + " +ctrl"}},  // no text with Ctrl
      {"0 key return", {"down " + ret, "up " + ret}},
      {"0 key space", {"down " + space, "text  ", "up " + space}},
      {"0 keydown shift", {"down " + shift + " +shift"}},
      {"0 keyup shift", {"up " + shift}},  // the modifier is no longer held once released
      {"0 type aA!",
       {"down " + a, "text a", "up " + a, "down " + shift + " +shift", "down " + a + " +shift", "text A +shift",
        "up " + a + " +shift", "up " + shift, "text !"}},
      {"0 text \xC3\xA9t\xC3\xA9", {"text \xC3\xA9t\xC3\xA9"}},
      {"0 click 5 6 right", {"press 1 @5,6", "release 1 @5,6"}},
      {"0 down 5 6", {"press 0 @5,6"}},
      {"0 up 5 6", {"release 0 @5,6"}},
      {"0 wheel 7 8 -2", {"wheel -1,0 @7,8", "wheel -1,0 @7,8"}},  // one report a step
      {"0 hwheel 7 8 1", {"wheel 0,1 @7,8"}},
      {"0 press a", {"down " + a}},                        // without its text
      {"0 keyup ctrl+shift", {"up " + shift + " +ctrl"}},  // Ctrl stays held
      {"0 click 5 6 x1", {"press 3 @5,6", "release 3 @5,6"}},
      {"0 fullscreen on", {"fullscreen"}},
      {"0 fullscreen off", {}},  // not full screen: nothing to leave
      {"0 fullscreen on\n0 fullscreen on\n0 fullscreen off\n0 fullscreen", {"fullscreen", "fullscreen", "fullscreen"}},
      {"0 resize 640 480", {"resize 640x480"}},
      {"0 quit", {"quit"}},
      {"0 key ctrl+q", {"down " + std::to_string(KEY_Q) + " +ctrl", "quit", "up " + std::to_string(KEY_Q) + " +ctrl"}},
      {"0 screenshot a.png", {"shot a.png"}},
  };
  for (const auto& c : cases) {
    RecordingTarget target;
    // A fresh target and player for each case, so no modifier or full-screen state carries over to
    // the next.
    ScriptPlayer player(script_of(c.step), target);
    player.advance(0);
    EXPECT_EQ(target.log, c.expected) << c.step;
    EXPECT_TRUE(player.finished()) << c.step;
  }
}

TEST(ScriptPlaying, AScreenshotWaitsForASettledScreenAndHoldsBackLaterSteps) {
  RecordingTarget target;
  target.settled = false;
  ScriptPlayer player(script_of("100 screenshot a.png\n100 key a\n"), target);
  player.advance(100);
  // The key shares the screenshot's time and needs no settled screen, yet it must not overtake:
  // the picture would otherwise show its effect.
  player.advance(600);
  EXPECT_TRUE(target.log.empty());
  target.settled = true;
  player.advance(601);
  ASSERT_FALSE(target.log.empty());
  EXPECT_EQ(target.log[0], "shot a.png");
  // The screenshot, then the key's press, text and release.
  EXPECT_EQ(target.log.size(), 4u);  // then the key
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.failures(), 0);
}

TEST(ScriptPlaying, AScreenshotIsTakenAnywayOnceTheSettleLimitHasPassed) {
  RecordingTarget target;
  target.settled = false;
  target.writable = false;
  ScriptPlayer player(script_of("100 screenshot a.png\n"), target);
  // At exactly the limit the player still waits; one millisecond later it takes the picture. The
  // wait counts from the step's due time, 100.
  player.advance(100 + ScriptPlayer::SETTLE_LIMIT_MS);
  EXPECT_TRUE(target.log.empty());
  player.advance(101 + ScriptPlayer::SETTLE_LIMIT_MS);
  EXPECT_EQ(target.log, (std::vector<std::string>{"shot a.png"}));
  EXPECT_EQ(player.failures(), 1);  // the target could not write it
}

// A burst far larger than the queue, all due at once: each step waits for
// room, so every event arrives, in order, as the machine takes them.
TEST(ScriptPlaying, ABurstWaitsForRoomInTheQueueAndArrivesWhole) {
  const char* names[] = {"a", "b", "c", "return"};
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    const char* name = names[i % 4];
    // Every seventh step types "ab" (six events); the others press one key, three events each, or
    // two for return, which has no text.
    text += std::string("0 ") + (i % 7 == 0 ? "type ab" : std::string("key ") + name) + "\n";
    RecordingTarget alone;
    // The expected list comes from playing each step alone into a target without a limit. Joining
    // the results is valid because no step leaves a modifier held for the next. Together they make
    // 9644 events.
    ScriptPlayer one(script_of(i % 7 == 0 ? "0 type ab" : std::string("0 key ") + name), alone);
    one.advance(0);
    expected.insert(expected.end(), alone.log.begin(), alone.log.end());
  }
  RecordingTarget target;
  // The limit of the machine's real queue, so the burst has to be spread over several calls.
  target.capacity = EventQueue::MAX_QUEUED_EVENTS;
  ScriptPlayer player(script_of(text), target);
  int ticks = 0;
  // The bound on ticks ends the loop if the player ever stops making progress; the finished()
  // check below then fails instead of the test hanging.
  for (uint32_t now = 0; !player.finished() && ticks < 10000; now += 5, ++ticks) {
    player.advance(now);
    // The minimum keeps the unsigned count from wrapping when fewer than 700 events are waiting.
    target.queued -= std::min<uint32_t>(target.queued, 700);  // the machine takes some
  }
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(target.dropped, 0);
  // Compared inside EXPECT_TRUE so that a failure prints the two sizes, not thousands of entries.
  EXPECT_TRUE(target.log == expected) << target.log.size() << " of " << expected.size() << " events";
  EXPECT_GT(ticks, 5);  // it did have to wait
}

}  // namespace
}  // namespace orva
