// A game controller turned into the game's keys and mouse: the default
// table, the stick moving the pointer on ticks, the Back+Start chord, a
// per-game binding, and controllers coming and going while the game runs.
#include "shell/controller_translation.h"

#include "shell/input_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controller_steps.h"
#include "shell/key_codes.h"
#include "shell/script_player.h"
#include "shell_fixture.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// One control field carries either a button number or an axis number, so the helpers below cast
// their enum to int and the kind decides how it is read. Arguments a kind has no use for stay 0 or
// empty.
InputEvent pad(InputKind kind, int id, int control = 0, int value = 0, std::string name = {}) {
  InputEvent e;
  e.kind = kind;
  e.controller = id;
  e.control = control;
  e.axis_value = value;
  e.text = std::move(name);
  return e;
}
InputEvent added(int id, const std::string& name) { return pad(InputKind::ControllerAdded, id, 0, 0, name); }
InputEvent removed(int id) { return pad(InputKind::ControllerRemoved, id); }
InputEvent pressed(int id, PadButton b) { return pad(InputKind::ControllerButtonDown, id, int(b)); }
InputEvent released(int id, PadButton b) { return pad(InputKind::ControllerButtonUp, id, int(b)); }
InputEvent axis(int id, PadAxis a, int value) { return pad(InputKind::ControllerAxis, id, int(a), value); }

// The tests drive time by hand: the translator sees the stick and key repeats move on when a test
// calls tick(), and no test here sleeps.
class ControllerTest : public ShellFixture {
 protected:
  // googletest allows one stderr capture at a time, so the destructor must end this one or the
  // next test's capture would abort the run. The captured text itself is thrown away.
  ControllerTest() {
    ::testing::internal::CaptureStderr();  // the "in use" lines
  }
  ~ControllerTest() override { ::testing::internal::GetCapturedStderr(); }
  // Returns the last command other than None, so a Quit in the middle of a sequence is not hidden
  // by the records after it. A result of None therefore proves that no record in the list gave a
  // command.
  RuntimeCommand feed(const std::vector<InputEvent>& input) {
    RuntimeCommand last = RuntimeCommand::None;
    for (const InputEvent& e : input) {
      const RuntimeCommand c = translator.handle(e);
      if (c != RuntimeCommand::None) last = c;
    }
    return last;
  }
  // The key and button events posted (modifier changes and moves left out).
  std::vector<EventEntry> keys_and_buttons() {
    // take_events() empties the queue, so a call also discards the moves it filters out, and the
    // next call sees only what was posted in between.
    std::vector<EventEntry> out;
    for (const EventEntry& e : take_events()) {
      if (e.code != EV_MOUSE_MOVE) out.push_back(e);
    }
    return out;
  }
  // Bound to the runtime of the base fixture, which C++ constructs before this member.
  InputTranslator translator{runtime()};
};

TEST_F(ControllerTest, TheDefaultTableGivesKeysAndClicks) {
  feed({added(7, "Pad")});
  struct Case {
    PadButton button;
    std::vector<EventEntry> down, up;
  };
  // No move has been fed, so a click is expected at the pointer's starting point, the origin.
  const int32_t at = pack_position(0, 0);
  // Each event reads code, p1, p2, p3. A key has p2 = 1 on both press and release, while a click
  // has the modifier word there: the left button's bit is set on the press and already cleared on
  // the release. Y has no binding in the default table and must stay silent.
  for (const Case& c : std::vector<Case>{
           {PadButton::DpadUp, {{EV_KEY_DOWN, 38, 1, 0}}, {{EV_KEY_UP, 38, 1, 0}}},
           {PadButton::DpadDown, {{EV_KEY_DOWN, 40, 1, 0}}, {{EV_KEY_UP, 40, 1, 0}}},
           {PadButton::DpadLeft, {{EV_KEY_DOWN, 37, 1, 0}}, {{EV_KEY_UP, 37, 1, 0}}},
           {PadButton::DpadRight, {{EV_KEY_DOWN, 39, 1, 0}}, {{EV_KEY_UP, 39, 1, 0}}},
           {PadButton::A, {{EV_KEY_DOWN, 13, 1, 0}}, {{EV_KEY_UP, 13, 1, 0}}},
           {PadButton::B, {{EV_KEY_DOWN, 27, 1, 0}}, {{EV_KEY_UP, 27, 1, 0}}},
           {PadButton::RightShoulder,
            {{EV_KEY_DOWN, BUTTON_CODE_LEFT, MOD_LEFT_BUTTON, at}},
            {{EV_KEY_UP, BUTTON_CODE_LEFT, 0, at}}},
           {PadButton::Y, {}, {}},
       }) {
    SCOPED_TRACE(pad_button_name(c.button));
    EXPECT_EQ(feed({pressed(7, c.button)}), RuntimeCommand::None);
    EXPECT_EQ(keys_and_buttons(), c.down);
    feed({released(7, c.button)});
    EXPECT_EQ(keys_and_buttons(), c.up);
  }
}

TEST_F(ControllerTest, TheLeftStickMovesThePointerPastItsDeadZoneAndSlowlyWithTheTrigger) {
  feed({added(1, "Pad"), axis(1, PadAxis::LeftX, 3000)});  // inside the dead zone
  translator.tick();
  EXPECT_TRUE(take_events().empty());
  // Full right for 100 ticks (half a second) at 900 points a second.
  feed({axis(1, PadAxis::LeftX, 32767)});
  // At 5 ms a tick, 900 points a second is 4.5 points a tick. The fraction has to be carried over:
  // cutting each step to 4 would end at 400 and rounding it to 5 would end at 500, both outside
  // the tolerance around 450.
  for (int i = 0; i < 100; ++i) translator.tick();
  std::vector<EventEntry> moves = take_events();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().code, EV_MOUSE_MOVE);
  EXPECT_NEAR(moves.back().p1, 450, 5);
  EXPECT_EQ(moves.back().p2, 0);
  // The trigger held: a quarter of the speed; then down-left.
  feed({axis(1, PadAxis::LeftTrigger, 32767), axis(1, PadAxis::LeftX, -32768), axis(1, PadAxis::LeftY, 32767)});
  // Half a second at 225 points a second is 112.5 points along the diagonal, or about 80 on each
  // axis. With both axes at full the speed is still that of one, and a positive Y moves the
  // pointer down.
  for (int i = 0; i < 100; ++i) translator.tick();
  moves = take_events();
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.back().p1, 450 - 80, 4);  // 225 / sqrt 2
  EXPECT_NEAR(moves.back().p2, 80, 4);
  // A click lands where the stick took the pointer.
  feed({pressed(1, PadButton::RightShoulder)});
  const std::vector<EventEntry> click = keys_and_buttons();
  ASSERT_EQ(click.size(), 1u);
  // The moves list still holds the last position taken before the click, so it can serve as the
  // expected value here.
  EXPECT_EQ(click[0].p3, pack_position(moves.back().p1, moves.back().p2));
  // The pointer stops at the view's edge.
  feed({axis(1, PadAxis::LeftTrigger, 0), axis(1, PadAxis::LeftY, 0)});
  // LeftX is still fully left from the step above; only the trigger and LeftY were centred. Five
  // seconds at 900 points a second would be 4500 points, far more than the roughly 370 remaining,
  // so the pointer has to be held at 0.
  for (int i = 0; i < 1000; ++i) translator.tick();
  EXPECT_EQ(take_events().back().p1, 0);
}

TEST_F(ControllerTest, AHeldKeyRepeatsAsAKeyboardsDoesAndAHeldClickDoesNot) {
  feed({added(1, "Pad"), pressed(1, PadButton::DpadRight), pressed(1, PadButton::RightShoulder)});
  // This also clears the two presses, so that the checks below see repeats alone.
  EXPECT_EQ(keys_and_buttons().size(), 2u);
  // 100 ticks of 5 ms: the first repeat after 500 ms.
  for (int i = 0; i < 100; ++i) translator.tick();
  // The right shoulder is held all this time too, so an exact match on one key event also shows
  // that the click did not repeat.
  EXPECT_EQ(keys_and_buttons(), (std::vector<EventEntry>{{EV_KEY_DOWN, 39, 1, 0}}));
  for (int i = 0; i < 20; ++i) translator.tick();  // 100 ms more: three repeats
  // Three repeats in 100 ms fits one about every 33 ms, much shorter than the first wait of 500
  // ms.
  EXPECT_EQ(keys_and_buttons().size(), 3u);
  feed({released(1, PadButton::DpadRight)});
  for (int i = 0; i < 200; ++i) translator.tick();
  // A second after the release there is the key's own release and no further repeat, although the
  // shoulder button is still down.
  EXPECT_EQ(keys_and_buttons(), (std::vector<EventEntry>{{EV_KEY_UP, 39, 1, 0}}));
}

TEST_F(ControllerTest, BackAndStartTogetherAskToQuitOnce) {
  feed({added(1, "Pad")});
  EXPECT_EQ(feed({pressed(1, PadButton::Back)}), RuntimeCommand::None);
  EXPECT_EQ(feed({pressed(1, PadButton::Start)}), RuntimeCommand::Quit);
  // Back is still held from the first press, so pressing Start again completes the same chord and
  // must not ask a second time.
  EXPECT_EQ(feed({released(1, PadButton::Start), pressed(1, PadButton::Start)}), RuntimeCommand::None);
  // Once both are let go the chord can ask again, and it does so with Start pressed first: the
  // order of the two does not matter.
  EXPECT_EQ(feed({released(1, PadButton::Start), released(1, PadButton::Back), pressed(1, PadButton::Start),
                  pressed(1, PadButton::Back)}),
            RuntimeCommand::Quit);
  EXPECT_TRUE(keys_and_buttons().empty());
}

TEST_F(ControllerTest, APerGameBindingPressesItsKeyWithModifiersAndText) {
  ControllerSettings settings;
  // The parser writes into the button's slot of the settings. Buttons not set here keep what a
  // default ControllerSettings gives them.
  ASSERT_TRUE(parse_pad_binding("shift+a", settings.buttons[size_t(PadButton::X)]));
  ASSERT_TRUE(parse_pad_binding("mouse-right", settings.buttons[size_t(PadButton::A)]));
  ASSERT_TRUE(parse_pad_binding("none", settings.buttons[size_t(PadButton::B)]));
  translator.set_controller(settings);
  // B comes last with its binding set to none, so the exact list below also proves that it no
  // longer presses its default key.
  feed({added(1, "Pad"), pressed(1, PadButton::X), released(1, PadButton::X), pressed(1, PadButton::B)});
  // The modifier goes down before the key and up after it, with p2 = 0 where the key itself has 1.
  // The text is a capital A because Shift is part of the binding.
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_KEY_DOWN, VK_SHIFT, 0, 0},
                                                    {EV_CHAR_KEY_DOWN, 'A', 1, 0},
                                                    {EV_CHAR, 'A', 1, 0},
                                                    {EV_CHAR_KEY_UP, 'A', 1, 0},
                                                    {EV_KEY_UP, VK_SHIFT, 0, 0}}));
  feed({pressed(1, PadButton::A)});
  const std::vector<EventEntry> click = keys_and_buttons();
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0].p1, BUTTON_CODE_RIGHT);
}

TEST_F(ControllerTest, HotplugChoosesTheFirstOrTheNamedOneAndReleasesWhatAGoneOneHeld) {
  ControllerSettings settings;
  // The name is matched as a part of the controller's name without regard to case: "arcade" is
  // found in "Big ARCADE Stick".
  settings.choose = "arcade";
  translator.set_controller(settings);
  const ControllerTranslator& pads = translator.controller();
  feed({added(1, "Generic Pad")});
  // No name matches yet, so the first controller serves until a matching one arrives and replaces
  // it.
  EXPECT_EQ(pads.active(), 1);
  feed({added(2, "Big ARCADE Stick")});
  EXPECT_EQ(pads.active(), 2);
  // The other controller is not listened to.
  feed({pressed(1, PadButton::A)});
  EXPECT_TRUE(keys_and_buttons().empty());
  // Pulled out with A held: A is let go, and the remaining one takes over.
  feed({pressed(2, PadButton::A)});
  EXPECT_EQ(keys_and_buttons(), (std::vector<EventEntry>{{EV_KEY_DOWN, 13, 1, 0}}));
  // No button-up record comes from a controller that is gone, so the removal itself has to post
  // the key's release, or the game would see the key held for good.
  feed({removed(2)});
  EXPECT_EQ(keys_and_buttons(), (std::vector<EventEntry>{{EV_KEY_UP, 13, 1, 0}}));
  EXPECT_EQ(pads.active(), 1);
  feed({removed(1)});
  // An id of 0 means that no controller is active.
  EXPECT_EQ(pads.active(), 0);
  feed({added(3, "Another")});
  EXPECT_EQ(pads.active(), 3);
}

TEST(ControllerSteps, EveryControllerEventHasItsScriptLine) {
  // The id is not written to the line, so a script cannot tell two controllers apart.
  EXPECT_EQ(controller_step_text(added(1, "Pad One")), "padconnect Pad One");
  EXPECT_EQ(controller_step_text(removed(1)), "paddisconnect");
  EXPECT_EQ(controller_step_text(pressed(1, PadButton::DpadLeft)), "paddown dpleft");
  EXPECT_EQ(controller_step_text(released(1, PadButton::LeftShoulder)), "padup leftshoulder");
  EXPECT_EQ(controller_step_text(axis(1, PadAxis::RightTrigger, 123)), "padaxis righttrigger 123");
}

TEST(ControllerSteps, ScriptLinesGiveTheRecordsTheyPlay) {
  struct Case {
    const char* line;
    std::vector<std::string> records;  // as a recording writes them back
  };
  // Percentages are scaled to the axis range: 100 gives 32767, -100 gives -32768, and 50 gives
  // 16383, which is 16383.5 cut down. A stick line sets both axes even where one is 0, and command
  // and button names are read without regard to case.
  for (const Case& c : std::vector<Case>{
           {"0 padconnect My Pad", {"padconnect My Pad"}},
           {"0 padconnect", {"padconnect Scripted controller"}},
           {"0 Pad A", {"paddown a", "padup a"}},
           {"0 padup dpright", {"padup dpright"}},
           {"0 stick left 100 -100", {"padaxis leftx 32767", "padaxis lefty -32768"}},
           {"0 stick right 0 50", {"padaxis rightx 0", "padaxis righty 16383"}},
           {"0 trigger left 100", {"padaxis lefttrigger 32767"}},
           {"0 padaxis righttrigger 5", {"padaxis righttrigger 5"}},
       }) {
    Script script;
    std::string error;
    ASSERT_TRUE(parse_script(c.line, script, error)) << c.line << ": " << error;
    // One line is one step, even when it holds two records, as a press and its release do.
    ASSERT_EQ(script.steps.size(), 1u);
    EXPECT_EQ(script.steps[0].action, ScriptAction::Controller);
    std::vector<std::string> written;
    for (const InputEvent& e : script.steps[0].pad) written.push_back(controller_step_text(e));
    EXPECT_EQ(written, c.records) << c.line;
  }
  for (const auto& [line, reason] : std::vector<std::pair<const char*, const char*>>{
           {"0 pad z", "line 1: unknown controller button z"},
           {"0 pad", "line 1: expected: pad BUTTON"},
           {"0 stick middle 1 1", "line 1: expected: stick left|right X Y"},
           {"0 stick left 101 0", "line 1: a stick is at -100 to 100 percent"},
           {"0 trigger right -1", "line 1: a trigger is at 0 to 100 percent"},
           {"0 padaxis leftx 40000", "line 1: an axis value is from -32768 to 32767"}}) {
    Script script;
    std::string error;
    EXPECT_FALSE(parse_script(line, script, error)) << line;
    // The whole message is compared, so its wording and line number are part of what the parser
    // promises.
    EXPECT_EQ(error, reason);
  }
}

// A player of scripts whose target keeps what reaches it.
class PadLog final : public ScriptTarget {
 public:
  // The comma operator logs the record first and then returns None, so no step played here gives a
  // command.
  RuntimeCommand input(const InputEvent& e) override {
    return log.push_back(controller_step_text(e)), RuntimeCommand::None;
  }
  void window_notice(WindowNotice) override {}
  void resize_view(int, int) override {}
  void toggle_full_screen() override {}
  bool full_screen() override { return false; }
  void quit_request() override {}
  bool screen_settled() override { return true; }
  bool screenshot(const std::string&) override { return true; }
  std::vector<std::string> log;
};

TEST(ControllerSteps, AControllerStepBeforeAnyConnectPlugsTheControllerInFirst) {
  Script script;
  std::string error;
  ASSERT_TRUE(parse_script("0 pad a\n1 paddisconnect\n2 paddown b\n", script, error)) << error;
  PadLog target;
  ScriptPlayer player(script, target);
  // One call reaches past all three step times, so everything due is played in order.
  player.advance(10);
  // The parser adds no connect of its own, as the records above for "0 Pad A" show, so the player
  // supplies it. It does so again after the disconnect, because the press at 2 has no controller
  // to come from.
  EXPECT_EQ(target.log, (std::vector<std::string>{"padconnect Scripted controller", "paddown a", "padup a",
                                                  "paddisconnect", "padconnect Scripted controller", "paddown b"}));
}

}  // namespace
}  // namespace orva::test
