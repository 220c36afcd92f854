// Scripted runs: a timed list of input and window actions, played into the
// shell as if the platform had reported them, and screenshots of the screen
// bitmap taken at given times. `orva --script FILE --screenshot-at MS:FILE.png`
// uses it; with --headless a run is reproducible enough to compare its
// screenshots with reference pictures.
//
// The format is described in docs/scripted-runs.md; in short:
//
// Script files: one step a line, `#` (at the start or after a space) starts a
// comment, blank lines are
// ignored. Each step starts with its time in milliseconds of the runtime
// clock since start-up, or `+MS` for a time relative to the step before:
//
//   500   move 320 240           pointer moved to (320, 240), view units
//   +100  click 320 240 [right]  button down and up at (320, 240) (left unless given)
//   +0    down 10 10 [right]     button down only;  `up X Y [right]` releases it
//   +50   wheel 320 240 -1       one wheel step towards the user (+1: away)
//   +0    hwheel 320 240 1       one horizontal step, to the left
//   1000  key space              key down and up; `ctrl+s`, `shift+a` hold modifiers
//   +0    keydown shift          one key down only; `keyup shift` releases it
//   +0    press ;                the key down without its text (a `text` step may follow)
//   +0    type Ada Lovelace      each character: key down, its text, key up
//   +0    text é                 text alone, as an input method delivers it
//   2000  resize 800 600         the view (client area) becomes 800 x 600
//   +0    fullscreen             the window enters or leaves full screen
//   +0    fullscreen on          enters unless full screen already (`off`: leaves)
//   +0    close                  the window's close button
//   +0    quit                   the Quit command (as Ctrl+Q)
//   3000  screenshot out.png     the screen bitmap as PNG (relative to the
//                                working folder)
//   +0    pad a                  a game controller's button (see
//                                controller_steps.h for the others)
//
// Steps run in file order, stably sorted by time. A screenshot waits until
// the virtual machine is idle with nothing queued and nothing waiting to be
// painted (at most one second after its time), so that it shows a whole
// frame; the steps after it wait for it. A step of input waits until the
// machine's event queue has room for all it may post: a burst is played
// whole and in order, however fast its steps come; `close` and `quit` wait
// until the queue is empty (for a second at most).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/platform.h"

namespace orva {

struct Runtime;

enum class ScriptAction : uint8_t {
  Key,  // down and up
  KeyDown,
  KeyUp,
  Press,  // key down without the text it types
  Type,   // characters, each with its key where one exists
  Text,   // text only
  Click,  // button down and up
  ButtonDown,
  ButtonUp,
  Move,
  Wheel,
  HorizontalWheel,
  Resize,
  FullScreen,     // toggles
  FullScreenOn,   // enters unless already full screen
  FullScreenOff,  // leaves unless not full screen
  Close,
  Quit,
  Screenshot,
  Controller,  // game controller records (controller_steps.h)
};

struct ScriptStep {
  uint32_t at_ms = 0;
  ScriptAction action = ScriptAction::Key;
  int key_code = NO_KEY;
  KeyModifiers modifiers;  // held during a key step
  std::string text;        // Type and Text: UTF-8; Screenshot: the file
  int x = 0, y = 0;        // pointer steps; Resize: width and height
  int button = BUTTON_LEFT;
  int wheel_steps = 0;
  int line = 0;                 // source line, for messages (0: from the command line)
  std::vector<InputEvent> pad;  // Controller: the records it plays
};

// The first extra mouse button and the ones above it, as platforms number them.
inline constexpr int BUTTON_X1_NUMBER = 3;
inline constexpr int BUTTON_X2_NUMBER = 4;

// The latest time a step may have: a day.
inline constexpr long long MAX_SCRIPT_MS = 86'400'000;

struct Script {
  std::vector<ScriptStep> steps;  // in playing order
};

// Key names: a-z, 0-9, space, return (enter), escape (esc), tab, backspace,
// delete, left, right, up, down, home, end, pageup, pagedown, f1-f12, shift,
// ctrl, alt, the punctuation keys by their character, and any key by its key
// code as code:NN (hexadecimal). Returns NO_KEY for a name it does not know.
int script_key_code(std::string_view name);
// The name a script uses for a key code (code:NN for keys without a name).
std::string script_key_name(int key_code);

// The text a character key types on a US keyboard with `modifiers` held:
// letters, digits, punctuation (Shift giving the upper character) and space;
// nothing for other keys or while Ctrl or Alt is held.
std::string key_text(int key_code, const KeyModifiers& modifiers);

// Parses a whole script. On failure returns false and sets `error` to
// "line N: reason".
bool parse_script(std::string_view text, Script& out, std::string& error);
bool load_script(const std::string& path, Script& out, std::string& error);

// The value of --screenshot-at: "MS:FILE.png".
bool parse_screenshot_at(std::string_view value, ScriptStep& out, std::string& error);
// A screenshot step at `at_ms` writing `path` (for options parsed elsewhere).
ScriptStep screenshot_step(uint32_t at_ms, std::string path);

// Adds steps (screenshots from the command line) to a script, keeping the
// order by time; steps at the same time as script steps come after them.
void merge_steps(Script& script, std::vector<ScriptStep> extra);

// What the player acts on. The runtime's own implementation is
// RuntimeScriptTarget below; tests use their own.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  // Input as the platform reports it; returns the runtime command it stands for.
  virtual RuntimeCommand input(const InputEvent& event) = 0;
  // How many more events the machine's queue takes now. A step whose input
  // may need more waits (the queue empties as the machine takes events), so
  // no step of a fast burst is dropped.
  virtual uint32_t input_room() { return UINT32_MAX; }
  virtual void window_notice(WindowNotice notice) = 0;
  virtual void resize_view(int width, int height) = 0;
  virtual void toggle_full_screen() = 0;
  virtual bool full_screen() = 0;
  virtual void quit_request() = 0;
  // A game controller's record; by default as the platform would report it.
  virtual RuntimeCommand controller(const InputEvent& event) { return input(event); }
  // True when the screen shows a whole frame: the machine is idle, nothing is
  // queued and no paint hand-over is outstanding.
  virtual bool screen_settled() = 0;
  // Writes the screen bitmap; returns false when it could not. `settled` is
  // false when the machine never became idle in time.
  virtual bool screenshot(const std::string& path) = 0;
};

class ScriptPlayer {
 public:
  ScriptPlayer(Script script, ScriptTarget& target) : script_(std::move(script)), target_(target) {}

  // Runs every step that is due at `now_ms` (runtime clock, milliseconds
  // since start-up). Main thread, from the main loop's tick.
  void advance(uint32_t now_ms);
  // True when a step is due at `now_ms`.
  bool due(uint32_t now_ms) const { return next_ < script_.steps.size() && script_.steps[next_].at_ms <= now_ms; }

  bool finished() const { return next_ >= script_.steps.size(); }
  int failures() const { return failures_; }

  // How long a screenshot may wait for the machine to become idle.
  static constexpr uint32_t SETTLE_LIMIT_MS = 1000;

 private:
  bool run(const ScriptStep& step, uint32_t now_ms);  // false: wait and try again later
  void key(const ScriptStep& step, bool down, bool up);
  void type(const std::string& text);
  void handle(RuntimeCommand command);

  Script script_;
  ScriptTarget& target_;
  size_t next_ = 0;
  int failures_ = 0;
  bool pad_connected_ = false;  // the script's controller is plugged in
  bool waiting_ = false;        // the next step could not run yet
  uint32_t waiting_since_ms_ = 0;
};

// The player's target in a running runtime: input goes to the shell's event
// sink, window changes to the platform, the quit request to the shell.
class RuntimeScriptTarget final : public ScriptTarget {
 public:
  RuntimeScriptTarget(Runtime& rt, PlatformEventSink& sink, MainLoopClient& shell)
      : rt_(rt), sink_(sink), shell_(shell) {}
  RuntimeCommand input(const InputEvent& event) override { return sink_.input(event); }
  uint32_t input_room() override;
  void window_notice(WindowNotice notice) override { sink_.window(notice); }
  void resize_view(int width, int height) override;
  void toggle_full_screen() override;
  bool full_screen() override;
  void quit_request() override { shell_.quit_request(); }
  // On the desktop's virtual controller where there is one, so that it takes
  // the real controller's way back.
  RuntimeCommand controller(const InputEvent& event) override;
  bool screen_settled() override;
  bool screenshot(const std::string& path) override;

 private:
  Runtime& rt_;
  PlatformEventSink& sink_;
  MainLoopClient& shell_;
};

// The logical area of the screen bitmap as RGB rows, top first.
struct ScreenCapture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
// False when there is no screen bitmap.
bool capture_screen(Runtime& rt, ScreenCapture& out);
// Captures the screen and writes it as PNG. False when there is no screen or
// the file cannot be written.
bool write_screen_png(Runtime& rt, const std::string& path);

// The steady clock in nanoseconds, which scripts and recordings count by.
uint64_t script_clock_ns();

// The main-loop client of a scripted run: the shell's own client, with the
// player advanced on every tick by the time since this object was made.
//
// Under the virtual clock (the runtime's RunClock is virtual) the main loop
// calls tick() as often as it can, and the time moves on only while the
// machine is settled: idle, nothing queued, no tick event waiting and the
// screen handed over. Each settled moment either plays the steps that are
// due (as a burst, in order, as far as the queue has room) or makes one 5 ms
// tick, so that every event reaches the machine in the same order and at the
// same point of its work in every replay, and a replay runs as fast as the
// machine takes its events. A machine that stays busy for a second is no
// longer waited for: the ticks then follow the wall clock until it settles.
class ScriptedMainLoop final : public MainLoopClient {
 public:
  // `start_ns`: the steady clock's time the script counts from (0: now).
  ScriptedMainLoop(Runtime& rt, MainLoopClient& shell, PlatformEventSink& sink, Script script, uint64_t start_ns = 0);
  void tick() override;
  void paint(const PixelRect& rect) override { shell_.paint(rect); }
  void quit_request() override { shell_.quit_request(); }
  const ScriptPlayer& player() const { return player_; }

  static constexpr uint32_t TICK_MS = 5;

 private:
  void virtual_tick();
  bool machine_settled();

  Runtime& rt_;
  MainLoopClient& shell_;
  RuntimeScriptTarget target_;
  ScriptPlayer player_;
  uint64_t start_ns_;
  // Virtual clock: the time of the last tick, and since when (steady clock)
  // the machine has been busy (0: settled) and when the last tick came.
  uint64_t ticked_ms_ = 0;
  uint64_t busy_since_ns_ = 0;
  uint64_t last_tick_ns_ = 0;
};

}  // namespace orva
