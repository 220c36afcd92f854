// Keys, modifiers, buttons, moves and wheel steps turned into the image's
// events, fed with the platform's records as a desktop delivers them.
#include "shell/input_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "shell/key_codes.h"
#include "shell_fixture.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// The modifiers are the state reported with the record, after any change it makes: Command going
// down carries COMMAND, and its release carries none.
InputEvent key(InputKind kind, int code, KeyModifiers m = {}) {
  InputEvent e;
  e.kind = kind;
  e.key_code = code;
  e.modifiers = m;
  return e;
}
InputEvent down(int code, KeyModifiers m = {}) { return key(InputKind::KeyDown, code, m); }
InputEvent up(int code, KeyModifiers m = {}) { return key(InputKind::KeyUp, code, m); }
// Text arrives as a record of its own after the key press, so the translator has to remember which
// key it belongs to.
InputEvent text(const std::string& t) {
  InputEvent e;
  e.kind = InputKind::Text;
  e.text = t;
  return e;
}
InputEvent button(InputKind kind, int b, int x, int y, int clicks = 1) {
  InputEvent e;
  e.kind = kind;
  e.button = b;
  e.x = x;
  e.y = y;
  e.clicks = clicks;
  return e;
}
InputEvent wheel(double dx, double dy, int x = 5, int y = 6) {
  InputEvent e;
  e.kind = InputKind::Wheel;
  e.wheel_dx = dx;
  e.wheel_dy = dy;
  e.x = x;
  e.y = y;
  return e;
}

// The fields are Shift, Command and Option, in that order.
constexpr KeyModifiers COMMAND{false, true, false};
constexpr KeyModifiers OPTION{false, false, true};
constexpr KeyModifiers SHIFT{true, false, false};

struct KeyCase {
  const char* name;
  std::vector<InputEvent> input;
  std::vector<EventEntry> expected;
};

// The translator sits in an optional so that restart() can replace it between the cases of one
// test.
class InputTranslationTest : public ShellFixture {
 protected:
  std::vector<EventEntry> feed(const std::vector<InputEvent>& input) {
    // Every record fed this way must give no command; tests that expect one call handle()
    // themselves.
    for (const InputEvent& e : input) EXPECT_EQ(translator().handle(e), RuntimeCommand::None);
    return take_events();
  }
  // A fresh translator, as at start-up.
  void restart() {
    // The modifier word lives in the runtime and outlasts the translator. Without this reset, a
    // case that ends with Command held would change the events of the next one.
    runtime().shell.mods.store(0);
    translator_.emplace(runtime());
  }
  InputTranslator& translator() { return *translator_; }

 private:
  std::optional<InputTranslator> translator_{std::in_place, runtime()};
};

TEST_F(InputTranslationTest, KeySequencesGiveTheImagesEvents) {
  // Modifier changes have p2 = 0 and everything else 1. Text becomes EV_CHAR only after a key that
  // posted EV_CHAR_KEY_DOWN, or with no key before it; with Command held, or after a keypad key or
  // a key the table lacks, it is dropped. After a character key only the first code unit counts,
  // while text alone gives them all: U+1F600 becomes the surrogates 0xD83D and 0xDE00, and a
  // malformed byte becomes 0xFFFD.
  const std::vector<KeyCase> cases = {
      {"a typed",
       {down(0x00), text("a"), up(0x00)},
       {{EV_CHAR_KEY_DOWN, 65, 1, 0}, {EV_CHAR, 97, 1, 0}, {EV_CHAR_KEY_UP, 65, 1, 0}}},
      {"command+a",
       {down(KEY_COMMAND, COMMAND), down(0x00, COMMAND), up(0x00, COMMAND), up(KEY_COMMAND)},
       {{EV_KEY_DOWN, 17, 0, 0}, {EV_CHAR_KEY_DOWN, 65, 1, 0}, {EV_CHAR_KEY_UP, 65, 1, 0}, {EV_KEY_UP, 17, 0, 0}}},
      {"command+a with text",
       {down(KEY_COMMAND, COMMAND), down(0x00, COMMAND), text("a")},
       {{EV_KEY_DOWN, 17, 0, 0}, {EV_CHAR_KEY_DOWN, 65, 1, 0}}},
      {"shift+a",
       {down(KEY_SHIFT, SHIFT), down(0x00, SHIFT), text("A")},
       {{EV_KEY_DOWN, 16, 0, 0}, {EV_CHAR_KEY_DOWN, 65, 1, 0}, {EV_CHAR, 65, 1, 0}}},
      {"option down and up",
       {down(KEY_RIGHT_OPTION, OPTION), up(KEY_RIGHT_OPTION)},
       {{EV_KEY_DOWN, 18, 0, 0}, {EV_KEY_UP, 18, 0, 0}}},
      {"keypad 5 has no character",
       {down(0x57), text("5"), up(0x57)},
       {{EV_KEY_DOWN, 101, 1, 0}, {EV_KEY_UP, 101, 1, 0}}},
      {"return", {down(KEY_RETURN), up(KEY_RETURN)}, {{EV_KEY_DOWN, 13, 1, 0}, {EV_KEY_UP, 13, 1, 0}}},
      {"space", {down(KEY_SPACE), text(" ")}, {{EV_CHAR_KEY_DOWN, 32, 1, 0}, {EV_CHAR, 32, 1, 0}}},
      {"F17 has no VK", {down(0x40)}, {{EV_KEY_DOWN, 0, 1, 0}}},
      {"caps lock", {down(KEY_CAPS_LOCK), up(KEY_CAPS_LOCK)}, {}},
      {"a key the table lacks", {down(NO_KEY), text("x")}, {}},
      {"repeat",
       {down(0x0D), text("w"),
        [] {
          auto e = down(0x0D);
          // A repeat posts the key press and its text again, with no release in between.
          e.repeat = true;
          return e;
        }(),
        text("w")},
       {{EV_CHAR_KEY_DOWN, 87, 1, 0}, {EV_CHAR, 119, 1, 0}, {EV_CHAR_KEY_DOWN, 87, 1, 0}, {EV_CHAR, 119, 1, 0}}},
      {"dead key then e",
       {[] {
          auto e = down(0x27);
          // A press that yields no characters posts nothing, yet its release does. The accented
          // letter then arrives as the text of the next key.
          e.has_characters = false;
          return e;
        }(),
        up(0x27), down(0x0E), text("\xC3\xA9")},
       {{EV_CHAR_KEY_UP, 222, 1, 0}, {EV_CHAR_KEY_DOWN, 69, 1, 0}, {EV_CHAR, 0xE9, 1, 0}}},
      {"character key: first code unit only",
       {down(0x00), text("ab")},
       {{EV_CHAR_KEY_DOWN, 65, 1, 0}, {EV_CHAR, 97, 1, 0}}},
      {"input method text alone",
       {text("\xE6\x97\xA5\xE6\x9C\xAC")},
       {{EV_CHAR, 0x65E5, 1, 0}, {EV_CHAR, 0x672C, 1, 0}}},
      {"outside the basic plane", {text("\xF0\x9F\x98\x80")}, {{EV_CHAR, 0xD83D, 1, 0}, {EV_CHAR, 0xDE00, 1, 0}}},
      {"malformed text", {text("\xFF")}, {{EV_CHAR, 0xFFFD, 1, 0}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    EXPECT_EQ(feed(c.input), c.expected);
  }
}

TEST_F(InputTranslationTest, TheRuntimesKeysNeverReachTheImage) {
  struct Case {
    int code;
    KeyModifiers mods;
    RuntimeCommand command;
  };
  for (const Case& c :
       {Case{KEY_Q, COMMAND, RuntimeCommand::Quit}, Case{KEY_RETURN, OPTION, RuntimeCommand::ToggleFullScreen},
        Case{KEY_KEYPAD_ENTER, OPTION, RuntimeCommand::ToggleFullScreen},
        Case{KEY_F12, COMMAND, RuntimeCommand::Screenshot}}) {
    SCOPED_TRACE(c.code);
    restart();
    // No record for the modifier key itself is fed. The translator notices the change from the
    // state carried by this press and posts the modifier's own event.
    EXPECT_EQ(translator().handle(down(c.code, c.mods)), c.command);
    // The modifier change itself is the image's.
    const int32_t vk = c.mods.command ? 17 : 18;
    EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_KEY_DOWN, vk, 0, 0}}));
    InputEvent repeat = down(c.code, c.mods);
    // A held key must not give its command again, or full screen would flip back and forth.
    repeat.repeat = true;
    EXPECT_EQ(translator().handle(repeat), RuntimeCommand::None);
    // The text that follows a runtime key is swallowed along with it.
    EXPECT_EQ(translator().handle(text("\r")), RuntimeCommand::None);
    // Released after its modifier: the key's release is still the runtime's.
    EXPECT_EQ(translator().handle(up(c.code)), RuntimeCommand::None);
    // The translator has to remember that this press was the runtime's: by now the modifier is up,
    // and the chord can no longer be recognised from the release alone. Only the modifier's
    // release is posted.
    EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_KEY_UP, vk, 0, 0}}));
    // Without the modifier the same key is the image's.
    translator().handle(down(c.code));
    EXPECT_EQ(take_events().size(), 1u);
  }
}

TEST_F(InputTranslationTest, ReboundRuntimeKeysReplaceTheDefaults) {
  RuntimeKeys keys;
  // In a chord's text ctrl stands for the Command modifier and alt for Option, as the cases below
  // press them.
  ASSERT_TRUE(parse_key_chord("ctrl+w", keys.quit));
  ASSERT_TRUE(parse_key_chord("f11", keys.full_screen));
  ASSERT_TRUE(parse_key_chord("shift+alt+p", keys.screenshot));
  struct Case {
    const char* what;
    InputEvent input;
    RuntimeCommand command;
  };
  // Modifiers must match exactly: one too many, as with F11 under Command, or one too few, as with
  // P without Shift, leaves the key to the game.
  for (const Case& c : {Case{"the new quit key", down(0x0D, COMMAND), RuntimeCommand::Quit},
                        Case{"the old quit key is the game's", down(KEY_Q, COMMAND), RuntimeCommand::None},
                        Case{"a key alone", down(0x67), RuntimeCommand::ToggleFullScreen},
                        Case{"which Ctrl makes another chord", down(0x67, COMMAND), RuntimeCommand::None},
                        Case{"Shift asked for", down(0x23, {true, false, true}), RuntimeCommand::Screenshot},
                        Case{"Shift missing", down(0x23, OPTION), RuntimeCommand::None}}) {
    SCOPED_TRACE(c.what);
    restart();
    // This has to come after restart(), since the new translator starts with the default keys.
    translator().set_runtime_keys(keys);
    EXPECT_EQ(translator().handle(c.input), c.command);
    const std::vector<EventEntry> events = take_events();
    // Only modifier changes reach the image with a runtime key; the game's
    // own key arrives too otherwise.
    const bool key_posted = std::any_of(events.begin(), events.end(), [](const EventEntry& e) { return e.p2 == 1; });
    EXPECT_EQ(key_posted, c.command == RuntimeCommand::None);
  }
}

TEST_F(InputTranslationTest, ButtonsCarryTheModifierWordAndPosition) {
  // The position packs y into the upper half and x into the lower.
  const int32_t xy = 20 * 65536 + 10;
  EXPECT_EQ(
      feed({button(InputKind::ButtonDown, BUTTON_LEFT, 10, 20), button(InputKind::ButtonUp, BUTTON_LEFT, 10, 20)}),
      (std::vector<EventEntry>{{EV_KEY_DOWN, 1, 1, xy}, {EV_KEY_UP, 1, 0, xy}}));
  // Other releases also report the pointer.
  EXPECT_EQ(
      feed({button(InputKind::ButtonDown, BUTTON_RIGHT, 10, 20), button(InputKind::ButtonUp, BUTTON_RIGHT, 10, 20)}),
      (std::vector<EventEntry>{{EV_KEY_DOWN, 2, 2, xy}, {EV_KEY_UP, 2, 0, xy}, {EV_MOUSE_MOVE, 10, 20, 0}}));
  struct Other {
    int button;
    int32_t code;
    uint32_t bit;
  };
  // Buttons past the fourth count as the second extra one: 7 gives the same code and bit as 4.
  for (const Other o : {Other{BUTTON_MIDDLE, 4, 0x10}, Other{3, BUTTON_X1, 0x20}, Other{4, BUTTON_X2, 0x40},
                        Other{7, BUTTON_X2, 0x40}}) {
    SCOPED_TRACE(o.button);
    EXPECT_EQ(feed({button(InputKind::ButtonDown, o.button, 1, 2)}),
              (std::vector<EventEntry>{{EV_KEY_DOWN, o.code, static_cast<int32_t>(o.bit), 2 * 65536 + 1}}));
    EXPECT_EQ(runtime().shell.mods.load(), o.bit);
    // The result is ignored, but the call also empties the queue for the next case.
    feed({button(InputKind::ButtonUp, o.button, 1, 2)});
    EXPECT_EQ(runtime().shell.mods.load(), 0u);
  }
  // Shift held while clicking, and a press with no click count.
  feed({down(KEY_SHIFT, SHIFT)});
  // The press with a click count of 0 posts nothing, so one event remains. Its word 0x05 is the
  // left button's 0x01 together with Shift's 0x04.
  EXPECT_EQ(
      feed({button(InputKind::ButtonDown, BUTTON_LEFT, 0, 0, 0), button(InputKind::ButtonDown, BUTTON_LEFT, 0, 0)}),
      (std::vector<EventEntry>{{EV_KEY_DOWN, 1, 0x05, 0}}));
  // A move has x and y in p1 and p2 and the modifier word in p3, unlike a button, which packs its
  // position into p3.
  EXPECT_EQ(feed({button(InputKind::PointerMove, 0, 7, 8)}), (std::vector<EventEntry>{{EV_MOUSE_MOVE, 7, 8, 0x05}}));
}

TEST(PackPosition, NegativeXFillsTheUpperHalf) {
  EXPECT_EQ(pack_position(10, 20), 20 * 65536 + 10);
  // A negative x is sign-extended over the upper half before the two are combined: -3 is
  // 0xFFFFFFFD, whose upper bits are all set already, so the y of 2 leaves no trace. A negative y
  // does not disturb x, as the next line shows.
  EXPECT_EQ(pack_position(-3, 2), static_cast<int32_t>(0xFFFFFFFD));
  EXPECT_EQ(pack_position(3, -1), static_cast<int32_t>(0xFFFF0003));
}

TEST_F(InputTranslationTest, WheelStepsCarryTheirSign) {
  const int32_t xy = pack_position(5, 6);
  // A movement this small is no step, while 0.3 below is enough for one.
  EXPECT_EQ(feed({wheel(0, 0.05)}), std::vector<EventEntry>{});
  EXPECT_EQ(feed({wheel(0, -0.3)}), (std::vector<EventEntry>{{EV_KEY_DOWN, WHEEL_VERTICAL, -1, xy}}));
  // Only the sign survives: 3.0 still gives a single step of 1. When both axes move, the vertical
  // step is posted first.
  EXPECT_EQ(feed({wheel(2.0, 3.0)}),
            (std::vector<EventEntry>{{EV_KEY_DOWN, WHEEL_VERTICAL, 1, xy}, {EV_KEY_DOWN, WHEEL_HORIZONTAL, 1, xy}}));
  // Values far beyond the range of an integer must still give a plain 1 or -1.
  EXPECT_EQ(feed({wheel(1e300, -1e300)}),
            (std::vector<EventEntry>{{EV_KEY_DOWN, WHEEL_VERTICAL, -1, xy}, {EV_KEY_DOWN, WHEEL_HORIZONTAL, 1, xy}}));
  // NaN has no direction, so it gives no step.
  EXPECT_EQ(feed({wheel(0, std::numeric_limits<double>::quiet_NaN())}), std::vector<EventEntry>{});
}

TEST_F(InputTranslationTest, WheelStepsAreLostWhileTheImageHandlesOne) {
  VmThreadState& vm = runtime().vm;
  // The step is dropped only when all three hold: the image is busy, the event it handles is
  // EV_KEY_DOWN, and its p1 is a wheel code. Either wheel code blocks both axes, as a vertical
  // step is lost here during a horizontal one.
  vm.vm_busy.store(true);
  vm.current_code.store(EV_KEY_DOWN);
  vm.current_p1.store(WHEEL_HORIZONTAL);
  EXPECT_EQ(feed({wheel(0, 1)}), std::vector<EventEntry>{});
  // Any other event being handled keeps the step.
  vm.current_p1.store(1);
  EXPECT_EQ(feed({wheel(0, 1)}).size(), 1u);
  // The code and p1 name a wheel step again, but the image is no longer busy, so these leftover
  // values must not count.
  vm.current_p1.store(WHEEL_VERTICAL);
  vm.vm_busy.store(false);
  EXPECT_EQ(feed({wheel(0, 1)}).size(), 1u);
}

TEST_F(InputTranslationTest, ReactivationReleasesAStuckCommandKey) {
  // Command's release never arrives, as when the user switches away with the key held and lets go
  // of it elsewhere.
  feed({down(KEY_COMMAND, COMMAND)});
  translator().activation(false);
  translator().activation(true);
  // Losing activation leaves the key alone. On return its release is posted before EV_ACTIVATE, so
  // the image is already free of Command when it learns that it is active.
  EXPECT_EQ(take_events(),
            (std::vector<EventEntry>{{EV_ACTIVATE, 0, 0, 0}, {EV_KEY_UP, 17, 0, 0}, {EV_ACTIVATE, 1, 0, 0}}));
  EXPECT_EQ(runtime().shell.mods.load() & MOD_COMMAND, 0u);
  // The key was released the first time, so a second activation posts only its own event.
  translator().activation(true);
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_ACTIVATE, 1, 0, 0}}));
}

}  // namespace
}  // namespace orva::test
