// The recorder on its own: what the platform reports goes through it into
// a recording, and the recording played back by the script player gives the
// shell the same reports again.
#include "shell/input_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/window/headless/headless_platform.h"
#include "shell/controller_steps.h"
#include "shell/key_codes.h"
#include "shell/script_player.h"

namespace orva {
namespace {

// What the shell receives, one line an event; commands as the shell answers.
std::string describe(const InputEvent& e) {
  std::string s;
  switch (e.kind) {
    case InputKind::KeyDown: s = "down " + std::to_string(e.key_code); break;
    case InputKind::KeyUp: s = "up " + std::to_string(e.key_code); break;
    case InputKind::Text: s = "text " + e.text; break;
    case InputKind::ButtonDown: s = "press " + std::to_string(e.button); break;
    case InputKind::ButtonUp: s = "release " + std::to_string(e.button); break;
    case InputKind::PointerMove: s = "move"; break;
    case InputKind::Wheel:
      // Four flags for up, down, right and left by sign, so 0.5 upwards gives "wheel 1000". The
      // amount is left out and a round trip compares directions alone.
      s = "wheel " + std::to_string(e.wheel_dy > 0) + std::to_string(e.wheel_dy < 0) + std::to_string(e.wheel_dx > 0) +
          std::to_string(e.wheel_dx < 0);
      break;
    default: s = controller_step_text(e); break;
  }
  // Keys and text are logged without the pointer's position, so a difference there does not fail a
  // round trip.
  if (e.kind != InputKind::KeyDown && e.kind != InputKind::KeyUp && e.kind != InputKind::Text) {
    s += " @" + std::to_string(e.x) + "," + std::to_string(e.y);
  }
  if (e.kind != InputKind::Text) {
    s += std::string(e.modifiers.shift ? " S" : "") + (e.modifiers.command ? " C" : "") +
         (e.modifiers.option ? " A" : "");
  }
  return s;
}

// Shared by the live shell and the replay target, so both answer a key alike and Ctrl+Q leads to a
// quit on either side.
RuntimeCommand command_for(const InputEvent& e) {
  return e.kind == InputKind::KeyDown && e.key_code == KEY_Q && e.modifiers.command ? RuntimeCommand::Quit
                                                                                    : RuntimeCommand::None;
}

// Takes both roles the recorder forwards to, event sink and main loop client, so input and quit
// requests land in one log in the order they came.
class LoggingShell final : public PlatformEventSink, public MainLoopClient {
 public:
  RuntimeCommand input(const InputEvent& e) override {
    log.push_back(describe(e));
    return command_for(e);
  }
  void window(WindowNotice notice) override {
    if (notice == WindowNotice::CloseButton) log.push_back("close");
  }
  void tick() override {}
  void paint(const PixelRect&) override {}
  void quit_request() override { log.push_back("quit"); }
  std::vector<std::string> log;
};

// The player's target: input as the shell would receive it, and the quit
// command a key stands for carried out as the platform does.
class LoggingTarget final : public ScriptTarget {
 public:
  RuntimeCommand input(const InputEvent& e) override {
    log.push_back(describe(e));
    return command_for(e);
  }
  void window_notice(WindowNotice notice) override {
    if (notice == WindowNotice::CloseButton) log.push_back("close");
  }
  void resize_view(int, int) override {}
  void toggle_full_screen() override {}
  bool full_screen() override { return false; }
  void quit_request() override { log.push_back("quit"); }
  // Reports a settled screen at once, since nothing is drawn here that the player could wait for.
  bool screen_settled() override { return true; }
  bool screenshot(const std::string&) override { return true; }
  std::vector<std::string> log;
};

InputEvent key(InputKind kind, int code, KeyModifiers m = {}) {
  InputEvent e;
  e.kind = kind;
  e.key_code = code;
  e.modifiers = m;
  return e;
}
InputEvent text(const std::string& t) {
  InputEvent e;
  e.kind = InputKind::Text;
  e.text = t;
  return e;
}
InputEvent pointer(InputKind kind, int x, int y, int button = BUTTON_LEFT) {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = button;
  return e;
}
InputEvent wheel(double dy, double dx) {
  InputEvent e = pointer(InputKind::Wheel, 40, 50);
  e.wheel_dy = dy;
  e.wheel_dx = dx;
  return e;
}

// The flags stand in the order shift, command, option; Ctrl counts as command and Alt as option.
constexpr KeyModifiers SHIFT{true, false, false};
constexpr KeyModifiers CTRL{false, true, false};
constexpr KeyModifiers ALT{false, false, true};
// Codes come from the script's own key names, so these keys are ones a recording can name.
const int A = script_key_code("a");
const int COMMA = script_key_code(",");
const int SEMICOLON = script_key_code(";");
const int KEYPAD_5 = 0x57;

// Everything `events` stands for, recorded and played back, reaches the shell
// as it did the first time.
void expect_round_trip(const char* name, const std::vector<InputEvent>& events, bool quit = false) {
  SCOPED_TRACE(name);
  HeadlessPlatform platform(1280, 1024);
  LoggingShell live;
  char* buffer = nullptr;
  size_t size = 0;
  // The stream allocates the buffer itself; buffer and size can be relied on after a flush or
  // close, and the caller frees the memory.
  std::FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(out, nullptr);
  uint32_t now = 100;
  {
    // The recorder reads the time through a reference to now, so the steps below change what it
    // records. The block ends its life before the stream it writes to is closed.
    InputRecorder recorder(
        out, [&now] { return now; }, platform, live, live);
    for (const InputEvent& e : events) {
      // Plays the platform's part: a Quit answer to an input is followed by a quit request, which
      // the recorder sees as well.
      if (recorder.input(e) == RuntimeCommand::Quit) recorder.quit_request();
      now += 10;
    }
    if (quit) recorder.quit_request();
    recorder.tick();
  }
  // Closing completes the buffer, so this has to come before the copy into recording.
  std::fclose(out);
  const std::string recording(buffer, size);
  std::free(buffer);

  Script script;
  std::string error;
  ASSERT_TRUE(parse_script(recording, script, error)) << error << "\n" << recording;
  LoggingTarget replay;
  ScriptPlayer player(std::move(script), replay);
  // One advance plays everything, because now is already past the last event: three events at 100,
  // 110 and 120 leave it at 130.
  player.advance(now);
  EXPECT_TRUE(player.finished());
  // The logs are compared whole, so a lost, doubled or reordered event fails and prints the
  // recording.
  EXPECT_EQ(replay.log, live.log) << recording;
}

TEST(InputRecording, KeysAndTheirTextPlayBackAsTyped) {
  // Text arrives as an event of its own between the key's press and release, and the replay has to
  // keep that order.
  expect_round_trip("a letter", {key(InputKind::KeyDown, A), text("a"), key(InputKind::KeyUp, A)});
  expect_round_trip("shifted punctuation",
                    {key(InputKind::KeyDown, KEY_SHIFT, SHIFT), key(InputKind::KeyDown, COMMA, SHIFT), text("<"),
                     key(InputKind::KeyUp, COMMA, SHIFT), key(InputKind::KeyUp, KEY_SHIFT)});
  // Another keyboard layout, or Caps Lock: the text is not the one the key
  // types on a US keyboard.
  expect_round_trip("another layout",
                    {key(InputKind::KeyDown, SEMICOLON), text("\xC3\xB6"), key(InputKind::KeyUp, SEMICOLON),
                     key(InputKind::KeyDown, A), text("A"), key(InputKind::KeyUp, A)});
  // Played back, the key must not gain the letter it would normally type.
  expect_round_trip("a character key without text", {key(InputKind::KeyDown, A), key(InputKind::KeyUp, A)});
  expect_round_trip("Alt with text", {key(InputKind::KeyDown, KEY_OPTION, ALT), key(InputKind::KeyDown, A, ALT),
                                      text("a"), key(InputKind::KeyUp, A, ALT), key(InputKind::KeyUp, KEY_OPTION)});
  expect_round_trip("a key without a name",
                    {key(InputKind::KeyDown, KEYPAD_5), text("5"), key(InputKind::KeyUp, KEYPAD_5)});
  // The second press comes without a release between, so the recording cannot treat each press as
  // a full keystroke.
  expect_round_trip("auto-repeat", {key(InputKind::KeyDown, A), text("a"), key(InputKind::KeyDown, A), text("a"),
                                    key(InputKind::KeyUp, A)});
  expect_round_trip("text alone", {text("\xE2\x82\xAC and more")});
  // One modifier released while another is held.
  expect_round_trip("modifiers", {key(InputKind::KeyDown, KEY_COMMAND, CTRL),
                                  key(InputKind::KeyDown, KEY_SHIFT, KeyModifiers{true, true, false}),
                                  key(InputKind::KeyUp, KEY_SHIFT, CTRL), key(InputKind::KeyUp, KEY_COMMAND)});
}

TEST(InputRecording, PointerWheelAndQuitPlayBack) {
  // The first release is one pixel away from its press, so both positions must survive. The other
  // buttons are included because a recording has to tell them apart.
  expect_round_trip(
      "buttons",
      {pointer(InputKind::PointerMove, 10, 20), pointer(InputKind::ButtonDown, 10, 20),
       pointer(InputKind::ButtonUp, 11, 21), pointer(InputKind::ButtonDown, 5, 6, BUTTON_RIGHT),
       pointer(InputKind::ButtonUp, 5, 6, BUTTON_RIGHT), pointer(InputKind::ButtonDown, 7, 8, BUTTON_X1_NUMBER),
       pointer(InputKind::ButtonUp, 7, 8, BUTTON_X1_NUMBER), pointer(InputKind::ButtonDown, 7, 8, BUTTON_X2_NUMBER),
       pointer(InputKind::ButtonUp, 7, 8, BUTTON_X2_NUMBER)});
  // Fractions and both axes are covered, each step moving along one axis; even -0.1 must keep its
  // direction.
  expect_round_trip("wheel", {wheel(0.5, 0), wheel(-1, 0), wheel(0, 2), wheel(0, -0.1)});
  // The Quit command of Ctrl+Q is the key's: it is not recorded twice.
  expect_round_trip("Ctrl+Q", {key(InputKind::KeyDown, KEY_COMMAND, CTRL), key(InputKind::KeyDown, KEY_Q, CTRL),
                               key(InputKind::KeyUp, KEY_Q, CTRL), key(InputKind::KeyUp, KEY_COMMAND)});
  // Here the quit comes without a key, so the recorder has to write it as a step of its own.
  expect_round_trip("the Quit command", {pointer(InputKind::PointerMove, 1, 2)}, true);
}

// Every line of the recording is checked: a full disk is said once, naming
// the file, and the player's input still goes through.
TEST(InputRecording, AFullDiskIsSaidOnce) {
  HeadlessPlatform platform(1280, 1024);
  LoggingShell live;
  // On Linux this device opens normally but fails writes with "no space left", which stands in for
  // a full disk.
  std::FILE* out = std::fopen("/dev/full", "w");
  ASSERT_NE(out, nullptr);
  ::testing::internal::CaptureStderr();
  {
    // The last argument is the name used in the error message; the writing itself goes through the
    // stream.
    InputRecorder recorder(
        out, [] { return 100u; }, platform, live, live, "/dev/full");
    for (int i = 0; i < 3; ++i) {
      recorder.input(key(InputKind::KeyDown, A));
      recorder.input(key(InputKind::KeyUp, A));
    }
    // Buffered output may not fail until it is flushed, so the recorder is closed while standard
    // error is still captured.
    recorder.close();
    EXPECT_TRUE(recorder.failed());
  }
  // The whole captured text is compared, so a second message for a later line would fail the test.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "orva: cannot write the recording /dev/full: No space left on device\n");
  // Three presses and three releases reached the shell despite the failed recording.
  EXPECT_EQ(live.log.size(), 6u);
}

}  // namespace
}  // namespace orva
