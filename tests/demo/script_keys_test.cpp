// Key steps of a script played through the shell's own input translation:
// the image must see what a keyboard would send, the character of every
// character key included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/input_translation.h"
#include "shell/key_codes.h"
#include "shell/script_player.h"
#include "support/runtime_fixture.h"
#include "vm/event_codes.h"
#include "vm/event_queue.h"

namespace orva::test {
namespace {

// Input goes into the translation; the events it posts are read back from
// the queue.
class TranslatingTarget final : public ScriptTarget {
 public:
  // The translator is bound to the fixture's runtime, so what it posts lands in the same queue
  // that play() reads afterwards.
  explicit TranslatingTarget(Runtime& rt) : translator_(rt) {}
  RuntimeCommand input(const InputEvent& e) override { return translator_.handle(e); }
  void window_notice(WindowNotice) override {}
  void resize_view(int, int) override {}
  void toggle_full_screen() override {}
  bool full_screen() override { return false; }
  void quit_request() override {}
  bool screen_settled() override { return true; }
  bool screenshot(const std::string&) override { return true; }

 private:
  InputTranslator translator_;
};

class ScriptKeys : public RuntimeFixture {
 protected:
  // The (code, p1) of every event the steps post.
  std::vector<std::pair<int, int>> play(const std::string& steps) {
    Script script;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a step that does not parse
    // is reported here and the rest still runs.
    EXPECT_TRUE(parse_script(steps, script, error)) << error;
    TranslatingTarget target(runtime());
    ScriptPlayer player(std::move(script), target);
    // One call at time 0 plays everything because the steps in these tests start with "0"; a step
    // with a later time would stay unplayed and its events would be missing from the result.
    player.advance(0);
    EventQueue& q = runtime().vm.queue;
    std::vector<std::pair<int, int>> out;
    for (uint32_t i = 0; i < q.count(); ++i) out.emplace_back(q.at(i).code, q.at(i).p1);
    // The queue belongs to the runtime, not to this call's target, and at() only looks at events.
    // Left in place, they would show up again in the next call's result.
    q.clear();
    return out;
  }
};

TEST_F(ScriptKeys, EveryCharacterKeySendsItsCharacterAfterItsPress) {
  // For letters and digits the virtual-key code is the ASCII code of the unshifted digit or the
  // capital letter: q gives 81, which is 'Q', while the typed character is still 'q'.
  const struct {
    const char* step;
    int vk;
    char typed;
  } cases[] = {{"0 key ,", 188, ','},  {"0 key .", 190, '.'},   {"0 key /", 191, '/'}, {"0 key ;", 186, ';'},
               {"0 key '", 222, '\''}, {"0 key [", 219, '['},   {"0 key ]", 221, ']'}, {"0 key \\", 220, '\\'},
               {"0 key -", 189, '-'},  {"0 key =", 187, '='},   {"0 key `", 192, '`'}, {"0 key q", 81, 'q'},
               {"0 key 7", 55, '7'},   {"0 key space", 32, ' '}};
  for (const auto& c : cases) {
    // Comparing whole vectors checks order and number too, so a second character or a stray
    // modifier event fails the case.
    const std::vector<std::pair<int, int>> expected = {
        {EV_CHAR_KEY_DOWN, c.vk}, {EV_CHAR, c.typed}, {EV_CHAR_KEY_UP, c.vk}};
    EXPECT_EQ(play(c.step), expected) << c.step;
  }
}

TEST_F(ScriptKeys, ShiftGivesTheUpperCharacterAndCtrlNone) {
  const struct {
    const char* step;
    int vk;
    int typed;  // 0: no character
  } cases[] = {{"0 key shift+a", 65, 'A'},  {"0 key shift+1", 49, '!'},  {"0 key shift+,", 188, '<'},
               {"0 key shift+/", 191, '?'}, {"0 key shift+'", 222, '"'}, {"0 key shift+`", 192, '~'},
               {"0 key shift+=", 187, '+'}, {"0 key ctrl+,", 188, 0},    {"0 key ctrl+a", 65, 0}};
  for (const auto& c : cases) {
    const bool shift = std::string(c.step).find("shift") != std::string::npos;
    const int modifier = shift ? VK_SHIFT : VK_CONTROL;
    // The modifier's own press comes first, as a plain key. Its release is not expected, since the
    // step leaves it down: "shift+," gives the Shift press, 188 down, '<', 188 up.
    std::vector<std::pair<int, int>> expected = {{EV_KEY_DOWN, modifier}, {EV_CHAR_KEY_DOWN, c.vk}};
    if (c.typed) expected.emplace_back(EV_CHAR, c.typed);
    expected.emplace_back(EV_CHAR_KEY_UP, c.vk);
    EXPECT_EQ(play(c.step), expected) << c.step;
    play("0 keyup " + std::string(shift ? "shift" : "ctrl"));  // the modifier back up for the next case
  }
}

TEST_F(ScriptKeys, OtherKeysSendNoCharacter) {
  for (const char* step : {"0 key return", "0 key tab", "0 key escape", "0 key f5", "0 key left"}) {
    const std::vector<std::pair<int, int>> events = play(step);
    // Two events exactly leave no room for a character between press and release, and the check
    // must stop the test before events[0] and events[1] are read.
    ASSERT_EQ(events.size(), 2u) << step;
    EXPECT_EQ(events[0].first, EV_KEY_DOWN) << step;
    EXPECT_EQ(events[1].first, EV_KEY_UP) << step;
  }
}

}  // namespace
}  // namespace orva::test
