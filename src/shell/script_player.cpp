/*
 * Reads a text script of timed input steps and plays it into the running program as if a user were
 * at the window. The text passes through parse_script and parse_step into a list sorted by time;
 * ScriptedMainLoop then ticks the shell and lets ScriptPlayer run the steps that are due through
 * its target, which hands events to the platform's sink or acts on the window. A step that cannot
 * run yet is tried again on a later tick and holds back those behind it. With a virtual clock the
 * loop moves time itself, normally once the machine has gone idle.
 */
#include "shell/script_player.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "platform/window/screenshot_file.h"
#include "runtime/runtime.h"
#include "shell/controller_steps.h"
#include "shell/key_codes.h"
#include "shell/presentation.h"
#include "shell/runtime_keys.h"
#include "vm/event_queue.h"

namespace orva {

namespace {

// The key code whose virtual-key code is `vk` (the first in table order).
int key_for_vk(int vk) {
  // Several key codes may share one virtual-key code, so the scan order decides which of them a
  // name stands for.
  for (int k = 0; k < 128; ++k) {
    if (KEY_CODE_TABLE[k] == vk) return k;
  }
  return NO_KEY;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of UTF-8 text have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits a line into words; the rest of the line after the action word is
// kept whole for `type`, `text` and `screenshot`.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The whole string must be a number, so "12px" fails. A number too long for strtol comes back as
  // the largest or smallest long and is turned away by the range check. `out` keeps its value on
  // failure.
  if (*end != '\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// "ctrl+shift+a" -> modifiers and the key.
bool parse_key(const std::string& written, ScriptStep& step) {
  KeyChord chord;
  if (!parse_key_chord(written, chord)) return false;
  step.key_code = chord.key_code;
  step.modifiers = chord.modifiers;
  return true;
}

// The rest of `line` after its first `n` words.
std::string rest_after_words(std::string_view line, int n) {
  // Skips words by the same whitespace rule as `words`, then trims both ends but keeps the spacing
  // inside: for "100 type  a  b " and n = 2 the result is "a  b".
  size_t i = 0;
  for (int w = 0; w < n; ++w) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  size_t end = line.size();
  while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
  return std::string(line.substr(i, end - i));
}

// One UTF-8 character from `text` at `i`.
std::string next_character(const std::string& text, size_t& i) {
  // The lead byte gives the length: below 0xC0 one byte, from 0xC0 two, from 0xE0 three, from 0xF0
  // four. For a sequence cut short at the end of the text, substr returns what is there and `i`
  // moves past the end, which ends the caller's loop.
  size_t n = 1;
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead >= 0xF0) {
    n = 4;
  } else if (lead >= 0xE0) {
    n = 3;
  } else if (lead >= 0xC0) {
    n = 2;
  }
  std::string c = text.substr(i, n);
  i += n;
  return c;
}

// Parses one step of the form TIME ACTION ARGUMENTS. The line must hold at least one word. On
// failure `error` says why and `step` may be partly filled, so the caller has to drop it.
bool parse_step(std::string_view line, uint32_t previous_ms, ScriptStep& step, std::string& error) {
  const std::vector<std::string> w = words(line);
  // Time.
  std::string time = w[0];
  const bool relative = time[0] == '+';
  if (relative) time.erase(0, 1);
  // Times reach a day, so that a long recorded session plays back.
  char* end = nullptr;
  const long long ms =
      time.empty() || !std::isdigit(static_cast<unsigned char>(time[0])) ? -1 : std::strtoll(time.c_str(), &end, 10);
  // The sign is tested first because `end` is still null when the time did not begin with a digit
  // and strtoll was not called. A lone "+" ends up here too, as an empty time.
  if (ms < 0 || *end != '\0' || ms > MAX_SCRIPT_MS) {
    error = "a step starts with its time in milliseconds (or +MS)";
    return false;
  }
  // A relative time counts from the step written before it: after a step at 1500, "+250" becomes
  // 1750.
  step.at_ms = relative ? previous_ms + static_cast<uint32_t>(ms) : static_cast<uint32_t>(ms);
  if (w.size() < 2) {
    error = "no action after the time";
    return false;
  }
  const std::string action = lower(w[1]);
  // Counts include the time and the action, so "key NAME" needs 3 words.
  auto need = [&](size_t count, const char* form) {
    if (w.size() == count) return true;
    error = std::string("expected: ") + form;
    return false;
  };
  // Reads two words without checking that they exist; callers test the word count first.
  auto point = [&](size_t at) {
    if (parse_int(w[at], step.x) && parse_int(w[at + 1], step.y)) return true;
    error = "bad coordinates";
    return false;
  };
  auto button = [&](size_t at) {
    // The button is optional: without the word the step keeps its default button, and this counts
    // as success.
    if (w.size() <= at) return true;
    const std::string b = lower(w[at]);
    if (b == "left")
      step.button = BUTTON_LEFT;
    else if (b == "right")
      step.button = BUTTON_RIGHT;
    else if (b == "middle")
      step.button = BUTTON_MIDDLE;
    else if (b == "x1")
      step.button = BUTTON_X1_NUMBER;
    else if (b == "x2")
      step.button = BUTTON_X2_NUMBER;
    else {
      error = "unknown button " + w[at];
      return false;
    }
    return true;
  };
  if (action == "key" || action == "keydown" || action == "keyup" || action == "press") {
    step.action = action == "key"       ? ScriptAction::Key
                  : action == "keydown" ? ScriptAction::KeyDown
                  : action == "keyup"   ? ScriptAction::KeyUp
                                        : ScriptAction::Press;
    if (!need(3, "key NAME")) return false;
    if (!parse_key(w[2], step)) {
      error = "unknown key " + w[2];
      return false;
    }
    return true;
  }
  if (action == "type" || action == "text") {
    step.action = action == "type" ? ScriptAction::Type : ScriptAction::Text;
    // Taken from the line and not from `w`, so that runs of spaces inside the text survive.
    step.text = rest_after_words(line, 2);
    if (step.text.empty()) {
      error = "nothing to type";
      return false;
    }
    return true;
  }
  if (action == "click" || action == "down" || action == "up") {
    step.action = action == "click"  ? ScriptAction::Click
                  : action == "down" ? ScriptAction::ButtonDown
                                     : ScriptAction::ButtonUp;
    if (w.size() != 4 && w.size() != 5) {
      error = "expected: " + action + " X Y [left|right|middle|x1|x2]";
      return false;
    }
    return point(2) && button(4);
  }
  if (action == "move") {
    step.action = ScriptAction::Move;
    return need(4, "move X Y") && point(2);
  }
  if (action == "wheel" || action == "hwheel") {
    step.action = action == "wheel" ? ScriptAction::Wheel : ScriptAction::HorizontalWheel;
    if (!need(5, "wheel X Y STEPS") || !point(2)) return false;
    // The sign gives the direction and the size the number of reports that `run` sends; zero would
    // send none.
    if (!parse_int(w[4], step.wheel_steps) || step.wheel_steps == 0) {
      error = "wheel steps must be a nonzero whole number";
      return false;
    }
    return true;
  }
  if (action == "resize") {
    // The width and height travel in step.x and step.y, so `point` can read them too.
    step.action = ScriptAction::Resize;
    if (!need(4, "resize WIDTH HEIGHT") || !point(2)) return false;
    if (step.x < 1 || step.y < 1) {
      error = "a size must be positive";
      return false;
    }
    return true;
  }
  // The form with on or off must be tried before the plain one below, which accepts exactly two
  // words and would reject it.
  if (action == "fullscreen" && w.size() == 3) {
    const std::string state = lower(w[2]);
    if (state != "on" && state != "off") {
      error = "expected: fullscreen [on|off]";
      return false;
    }
    step.action = state == "on" ? ScriptAction::FullScreenOn : ScriptAction::FullScreenOff;
    return true;
  }
  if (action == "fullscreen" || action == "close" || action == "quit") {
    step.action = action == "fullscreen" ? ScriptAction::FullScreen
                  : action == "close"    ? ScriptAction::Close
                                         : ScriptAction::Quit;
    return need(2, action.c_str());
  }
  // The parser gets the words from the action on. An empty result means the action is not a
  // controller's and the search goes on; otherwise the value tells whether the step was good, with
  // `error` set by the parser.
  if (const std::optional<bool> pad =
          parse_controller_step(std::vector<std::string>(w.begin() + 1, w.end()), step.pad, error)) {
    step.action = ScriptAction::Controller;
    return *pad;
  }
  if (action == "screenshot") {
    step.action = ScriptAction::Screenshot;
    step.text = rest_after_words(line, 2);
    if (step.text.empty()) {
      error = "expected: screenshot FILE.png";
      return false;
    }
    return true;
  }
  error = "unknown action " + w[1];
  return false;
}

}  // namespace

std::string key_text(int key_code, const KeyModifiers& modifiers) {
  // Ctrl and Alt chords type nothing, so "ctrl+a" yields a key-down without text.
  if (!is_character_key(key_code) || modifiers.command || modifiers.option) return {};
  if ((key_code & 0x7F) == KEY_SPACE) return " ";
  const uint8_t vk = vk_for_key(key_code);
  // Letter virtual-key codes equal the capital's character code: 65 gives "A" with Shift, and 65 -
  // 65 + 97 = 97, "a", without it.
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(modifiers.shift ? vk : vk - 'A' + 'a'));
  // The digit row and the punctuation keys of a US keyboard: the character
  // each types alone and with Shift.
  static constexpr std::array<std::array<char, 3>, 21> TYPED = {
      {{'1', '1', '!'},        {'2', '2', '@'},       {'3', '3', '#'},        {'4', '4', '$'},
       {'5', '5', '%'},        {'6', '6', '^'},       {'7', '7', '&'},        {'8', '8', '*'},
       {'9', '9', '('},        {'0', '0', ')'},       {char(187), '=', '+'},  {char(189), '-', '_'},
       {char(221), ']', '}'},  {char(219), '[', '{'}, {char(222), '\'', '"'}, {char(186), ';', ':'},
       {char(220), '\\', '|'}, {char(188), ',', '<'}, {char(191), '/', '?'},  {char(190), '.', '>'},
       {char(192), '`', '~'}}};
  for (const auto& [key_vk, alone, shifted] : TYPED) {
    // Codes such as 187 do not fit a signed char and may be stored as negative numbers; the cast
    // back to uint8_t restores them before the comparison.
    if (static_cast<uint8_t>(key_vk) == vk) return std::string(1, modifiers.shift ? shifted : alone);
  }
  return {};
}

// Tries the forms from the most specific to the general: a raw code, a single character, a
// function key, then a named key. Case does not matter, and anything unknown gives NO_KEY. Shifted
// characters such as "!" are not names of keys here.
int script_key_code(std::string_view name_in) {
  const std::string name = lower(name_in);
  // Any key by its key code: code:NN, two hexadecimal digits.
  if (name.size() == 7 && name.compare(0, 5, "code:") == 0 && std::isxdigit(static_cast<unsigned char>(name[5])) &&
      std::isxdigit(static_cast<unsigned char>(name[6]))) {
    const int code = static_cast<int>(std::strtol(name.c_str() + 5, nullptr, 16));
    // Key codes have seven bits: "code:24" gives 0x24, while "code:80" is 128 and is refused.
    return code < 128 ? code : NO_KEY;
  }
  if (name.size() == 1) {
    const char c = name[0];
    // Goes from the small letter to the capital's virtual-key code: 'c' is 99 - 97 + 65 = 67.
    if (c >= 'a' && c <= 'z') return key_for_vk(c - 'a' + 65);
    if (c >= '0' && c <= '9') return key_for_vk(c);
    static constexpr std::array<std::pair<char, int>, 11> PUNCTUATION = {{{'=', 0x18},
                                                                          {'-', 0x1B},
                                                                          {']', 0x1E},
                                                                          {'[', 0x21},
                                                                          {'\'', 0x27},
                                                                          {';', 0x29},
                                                                          {'\\', 0x2A},
                                                                          {',', 0x2B},
                                                                          {'/', 0x2C},
                                                                          {'.', 0x2F},
                                                                          {'`', 0x32}}};
    for (const auto& [ch, key] : PUNCTUATION) {
      if (ch == c) return key;
    }
    return NO_KEY;
  }
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    // F1 to F12 have consecutive virtual-key codes starting at 112, so "f5" looks up 111 + 5 =
    // 116. Other words that begin with f fall through to the named keys.
    if (parse_int(name.substr(1), n) && n >= 1 && n <= 12) return key_for_vk(111 + n);
  }
  // "enter" and "esc" are second names for keys listed above them; script_key_name gives back
  // "return" and "escape".
  static constexpr std::array<std::pair<const char*, int>, 19> NAMED = {{{"space", KEY_SPACE},
                                                                         {"return", KEY_RETURN},
                                                                         {"enter", KEY_RETURN},
                                                                         {"tab", 0x30},
                                                                         {"escape", 0x35},
                                                                         {"esc", 0x35},
                                                                         {"backspace", 0x33},
                                                                         {"delete", 0x75},
                                                                         {"left", 0x7B},
                                                                         {"right", 0x7C},
                                                                         {"down", 0x7D},
                                                                         {"up", 0x7E},
                                                                         {"home", 0x73},
                                                                         {"end", 0x77},
                                                                         {"pageup", 0x74},
                                                                         {"pagedown", 0x79},
                                                                         {"shift", KEY_SHIFT},
                                                                         {"ctrl", KEY_COMMAND},
                                                                         {"alt", KEY_OPTION}}};
  for (const auto& [n, key] : NAMED) {
    if (name == n) return key;
  }
  return NO_KEY;
}

// Finds a name by parsing each candidate with script_key_code and taking the first that yields the
// wanted code. The two directions therefore share one set of codes; a new key name has to be added
// to both functions to be written back.
std::string script_key_name(int key_code) {
  static const std::vector<std::string> NAMES = [] {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (const char* n : {",",    ".",     "/",      ";",      "'",        "[",         "]",      "\\",   "-",     "=",
                          "`",    "space", "return", "tab",    "escape",   "backspace", "delete", "left", "right", "up",
                          "down", "home",  "end",    "pageup", "pagedown", "shift",     "ctrl",   "alt"}) {
      names.emplace_back(n);
    }
    for (int f = 1; f <= 12; ++f) names.push_back("f" + std::to_string(f));
    return names;
  }();
  for (const std::string& name : NAMES) {
    if (script_key_code(name) == key_code) return name;
  }
  // Room for "code:7f", seven characters and the terminating zero. The mask keeps the number at
  // two digits, a form that script_key_code reads back.
  char code[8];
  std::snprintf(code, sizeof code, "code:%02x", static_cast<unsigned>(key_code) & 0x7F);
  return code;
}

// Cuts the text into lines, strips comments and parses each remaining line into a step. The first
// bad line stops the work with its number in `error`; `out` is replaced only when the whole text
// was good.
bool parse_script(std::string_view text, Script& out, std::string& error) {
  std::vector<ScriptStep> steps;
  uint32_t previous = 0;
  int line_number = 0;
  size_t start = 0;
  // The last line sets `start` to text.size() + 1, which ends the loop even when that line is
  // blank and takes the `continue`.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    // A '#' starts a comment, except inside the text of type/text steps,
    // where it may be meant literally: there only " #" starts one.
    const size_t hash = line.find(line.find_first_not_of(" \t") == line.find('#') ? "#" : " #");
    // From "100 type a#b # note" this leaves "100 type a#b", since the first '#' has no space
    // before it. A line whose first visible character is '#' is cut there and skipped as blank.
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    ScriptStep step;
    step.line = line_number;
    std::string reason;
    if (!parse_step(line, previous, step, reason)) {
      error = "line " + std::to_string(line_number) + ": " + reason;
      return false;
    }
    // Follows the order of writing, so a relative time refers to the line above it even if sorting
    // later puts another step between them.
    previous = step.at_ms;
    steps.push_back(std::move(step));
    if (end == text.size()) break;
  }
  // The sort must be stable: steps with equal times keep the order in which they were written, so
  // a keydown and a keyup at the same millisecond do not swap.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at_ms < b.at_ms; });
  out.steps = std::move(steps);
  return true;
}

bool load_script(const std::string& path, Script& out, std::string& error) {
  // A folder opens as a stream too, and reads as nothing: it would play as an
  // empty script without a word.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read the script " + path + ": it is a folder";
    return false;
  }
  // Binary mode leaves any '\r' at the line ends in place; splitting into words and trimming the
  // rest both drop it as whitespace.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!parse_script(buffer.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool parse_screenshot_at(std::string_view value, ScriptStep& out, std::string& error) {
  // The first colon divides the value, so the path may hold more of them: "1500:C:/t.png" is 1500
  // ms and "C:/t.png". parse_int limits the time to 1000000 ms.
  const size_t colon = value.find(':');
  int ms = 0;
  if (colon == std::string_view::npos || !parse_int(std::string(value.substr(0, colon)), ms) || ms < 0 ||
      colon + 1 == value.size()) {
    error = "--screenshot-at takes MS:FILE.png, e.g. 1500:title.png";
    return false;
  }
  out = screenshot_step(static_cast<uint32_t>(ms), std::string(value.substr(colon + 1)));
  return true;
}

ScriptStep screenshot_step(uint32_t at_ms, std::string path) {
  ScriptStep step;
  step.at_ms = at_ms;
  step.action = ScriptAction::Screenshot;
  step.text = std::move(path);
  return step;
}

void merge_steps(Script& script, std::vector<ScriptStep> extra) {
  // Added steps go to the back before the stable sort, so at equal times they run after the
  // script's own.
  for (ScriptStep& step : extra) script.steps.push_back(std::move(step));
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at_ms < b.at_ms; });
}

// ---------------------------------------------------------------------------
// The player.

void ScriptPlayer::advance(uint32_t now_ms) {
  // Runs the due steps in order, as many as are possible in one call. When `run` refuses one,
  // next_ stays on it and later steps wait, even if they are due.
  while (due(now_ms)) {
    if (!run(script_.steps[next_], now_ms)) {
      // Only the first refusal sets the start of the wait; setting it on each retry would keep the
      // time limit in `run` from being reached.
      if (!waiting_) waiting_since_ms_ = now_ms;
      waiting_ = true;
      return;
    }
    waiting_ = false;
    ++next_;
  }
}

// Carries out what the target answered to an event, so a quit or full-screen chord in a script
// works as it does from the keyboard.
void ScriptPlayer::handle(RuntimeCommand command) {
  switch (command) {
    case RuntimeCommand::Quit: target_.quit_request(); break;
    case RuntimeCommand::ToggleFullScreen: target_.toggle_full_screen(); break;
    case RuntimeCommand::Screenshot:  // scripts take their screenshots with `screenshot`
    case RuntimeCommand::None: break;
  }
}

// Sends a key-down, a key-up or both, with the named modifiers as flags on the event. Unlike
// `type`, it sends no separate key events for them: "ctrl+a" is one key going down with the
// command flag set.
void ScriptPlayer::key(const ScriptStep& step, bool down, bool up) {
  InputEvent e;
  e.key_code = step.key_code;
  e.modifiers = step.modifiers;
  if (down) {
    e.kind = InputKind::KeyDown;
    handle(target_.input(e));
    // A character key's text follows its key-down, as the desktop delivers it.
    const std::string text = key_text(step.key_code, step.modifiers);
    // Empty for keys without a character and for Ctrl or Alt chords; those get no text event.
    if (!text.empty()) {
      InputEvent t;
      t.kind = InputKind::Text;
      t.modifiers = step.modifiers;
      t.text = text;
      handle(target_.input(t));
    }
  }
  if (up) {
    e.kind = InputKind::KeyUp;
    // Releasing a modifier key: the other modifiers named stay held.
    if (step.key_code == KEY_SHIFT) e.modifiers.shift = false;
    if (step.key_code == KEY_COMMAND) e.modifiers.command = false;
    if (step.key_code == KEY_OPTION) e.modifiers.option = false;
    handle(target_.input(e));
  }
}

// Types the text one character at a time. "Hi" sends Shift down, H down, text, H up and Shift up,
// then down, text and up for the i. Characters without a key name, such as "!" or an accented
// letter, go as text alone.
void ScriptPlayer::type(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const std::string c = next_character(text, i);
    // A character of several bytes becomes '\0' here, which selects the branch that sends text
    // alone.
    const char ch = c.size() == 1 ? c[0] : '\0';
    const bool upper = ch >= 'A' && ch <= 'Z';
    const int key_code = ch ? script_key_code(std::string(1, upper ? char(ch - 'A' + 'a') : ch)) : NO_KEY;
    // The space needs its own test, because script_key_code knows it as "space" and not as " ".
    if (ch == ' ' || key_code != NO_KEY) {
      InputEvent e;
      e.key_code = ch == ' ' ? KEY_SPACE : key_code;
      e.modifiers.shift = upper;
      if (upper) {
        InputEvent shift;
        shift.kind = InputKind::KeyDown;
        shift.key_code = KEY_SHIFT;
        shift.modifiers.shift = true;
        handle(target_.input(shift));
      }
      e.kind = InputKind::KeyDown;
      handle(target_.input(e));
      InputEvent t;
      t.kind = InputKind::Text;
      t.modifiers = e.modifiers;
      t.text = c;
      handle(target_.input(t));
      e.kind = InputKind::KeyUp;
      handle(target_.input(e));
      if (upper) {
        InputEvent shift;
        shift.kind = InputKind::KeyUp;
        shift.key_code = KEY_SHIFT;
        handle(target_.input(shift));
      }
    } else {
      InputEvent t;
      t.kind = InputKind::Text;
      t.text = c;
      handle(target_.input(t));
    }
  }
}

namespace {

// The most events a step's input can put in the machine's queue: each
// platform report may first report changed modifiers (three at most), then
// a key, its text (one event a UTF-16 unit, at most one a byte) and its
// release, a button's release with the pointer's place.
uint32_t events_of(const ScriptStep& step) {
  // Three possible modifier changes, the key or button event itself and one to spare for text or a
  // pointer's place.
  constexpr uint32_t PER_REPORT = 5;
  switch (step.action) {
    case ScriptAction::Key:
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp:
    case ScriptAction::Press:
    case ScriptAction::Click:
    case ScriptAction::ButtonDown:
    case ScriptAction::ButtonUp:
    // Counted as three reports, enough for a key's down, text and up: 3 * 5 = 15 events.
    case ScriptAction::Move: return 3 * PER_REPORT;
    case ScriptAction::Type:
      // A typed capital takes five reports: Shift down, key down, text, key up, Shift up. "Hi" is
      // thus counted as 2 * 5 * 5 = 50. The cap on the length keeps the product within 32 bits:
      // 1048576 * 25 = 26214400.
      return static_cast<uint32_t>(std::min<size_t>(step.text.size(), 1u << 20)) * 5 * PER_REPORT;
    // One report carries the whole text, so "abc" counts 3 + 5 = 8.
    case ScriptAction::Text: return static_cast<uint32_t>(std::min<size_t>(step.text.size(), 1u << 20)) + PER_REPORT;
    case ScriptAction::Wheel:
    case ScriptAction::HorizontalWheel: return static_cast<uint32_t>(std::abs(step.wheel_steps)) * PER_REPORT;
    case ScriptAction::Controller:
      // The extra one stands for the connect record that `run` may send before the step's own.
      return static_cast<uint32_t>(std::min<size_t>(step.pad.size() + 1, 1u << 20)) * PER_REPORT;
    // The remaining actions send no input events, and zero makes `run` skip the check for room.
    default: return 0;
  }
}

}  // namespace

// Performs one step, or returns false when it has to wait. Each refusal comes before anything has
// been sent, so the whole step can be repeated later without doubling its input.
bool ScriptPlayer::run(const ScriptStep& step, uint32_t now_ms) {
  // A step too large for an empty queue runs once the queue is empty.
  const uint32_t needed = events_of(step);
  if (needed > 0) {
    // Waiting for the full room keeps a step from being cut off halfway by a full queue. A step
    // whose need exceeds the queue's limit passes once nothing is queued.
    const uint32_t room = target_.input_room();
    if (room < needed && room < EventQueue::MAX_QUEUED_EVENTS) return false;
  }
  // Closing and quitting end the game's run: they come after the input
  // before them has been taken (for a second at most, should the game
  // stop taking events).
  if ((step.action == ScriptAction::Close || step.action == ScriptAction::Quit) &&
      target_.input_room() < EventQueue::MAX_QUEUED_EVENTS &&
      !(waiting_ && now_ms - waiting_since_ms_ > SETTLE_LIMIT_MS)) {
    return false;
  }
  InputEvent e;
  e.x = step.x;
  e.y = step.y;
  e.button = step.button;
  switch (step.action) {
    case ScriptAction::Key: key(step, true, true); break;
    case ScriptAction::KeyDown: key(step, true, false); break;
    case ScriptAction::KeyUp: key(step, false, true); break;
    // Sends the key-down alone, without the text event that KeyDown adds for a character key.
    case ScriptAction::Press: {
      e.kind = InputKind::KeyDown;
      e.key_code = step.key_code;
      e.modifiers = step.modifiers;
      handle(target_.input(e));
      break;
    }
    case ScriptAction::Type: type(step.text); break;
    case ScriptAction::Text:
      e.kind = InputKind::Text;
      e.text = step.text;
      handle(target_.input(e));
      break;
    case ScriptAction::Click:
    case ScriptAction::ButtonDown:
    case ScriptAction::ButtonUp:
      // A click passes both tests and sends down, then up; the other two actions pass one each.
      if (step.action != ScriptAction::ButtonUp) {
        e.kind = InputKind::ButtonDown;
        handle(target_.input(e));
      }
      if (step.action != ScriptAction::ButtonDown) {
        e.kind = InputKind::ButtonUp;
        handle(target_.input(e));
      }
      break;
    case ScriptAction::Move:
      e.kind = InputKind::PointerMove;
      handle(target_.input(e));
      break;
    case ScriptAction::Wheel:
    case ScriptAction::HorizontalWheel:
      // One platform report a step, as a wheel delivers its notches.
      e.kind = InputKind::Wheel;
      // For -3 steps this sends three reports of -1 on the chosen axis; the other axis keeps its
      // default.
      for (int n = 0; n < std::abs(step.wheel_steps); ++n) {
        (step.action == ScriptAction::Wheel ? e.wheel_dy : e.wheel_dx) = step.wheel_steps < 0 ? -1 : 1;
        handle(target_.input(e));
      }
      break;
    case ScriptAction::Resize: target_.resize_view(step.x, step.y); break;
    case ScriptAction::FullScreen: target_.toggle_full_screen(); break;
    case ScriptAction::FullScreenOn:
    case ScriptAction::FullScreenOff:
      // The target can only toggle, so the present state is compared first; asking for a state
      // that already holds does nothing.
      if (target_.full_screen() != (step.action == ScriptAction::FullScreenOn)) target_.toggle_full_screen();
      break;
    case ScriptAction::Close: target_.window_notice(WindowNotice::CloseButton); break;
    case ScriptAction::Quit: target_.quit_request(); break;
    case ScriptAction::Controller:
      // A controller step before any padconnect plugs the controller in.
      if (!pad_connected_ && step.pad.front().kind != InputKind::ControllerAdded) {
        handle(target_.controller(script_controller_added()));
        pad_connected_ = true;
      }
      // Connect and disconnect records inside the step also update pad_connected_, so that a later
      // step knows whether to plug the controller in first.
      for (const InputEvent& record : step.pad) {
        if (record.kind == InputKind::ControllerAdded) pad_connected_ = true;
        if (record.kind == InputKind::ControllerRemoved) pad_connected_ = false;
        handle(target_.controller(record));
      }
      break;
    case ScriptAction::Screenshot: {
      // Measured from the step's own time, unlike the wait for closing, which counts from the
      // first refusal.
      const bool late = now_ms - step.at_ms > SETTLE_LIMIT_MS;
      // Waiting for a settled screen keeps a half-drawn picture out of the file; past the limit
      // the picture is taken as it is, with a message.
      if (!late && !target_.screen_settled()) return false;
      if (late) {
        std::fprintf(stderr, "orva: script: the game was still busy at %u ms; screenshot %s taken anyway\n", step.at_ms,
                     step.text.c_str());
      }
      if (!target_.screenshot(step.text)) {
        std::fprintf(stderr, "orva: script: cannot write the screenshot %s\n", step.text.c_str());
        // A failed write is counted and the script goes on, since the step still returns true.
        ++failures_;
      }
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The runtime's target.

void RuntimeScriptTarget::resize_view(int width, int height) {
  Platform* platform = rt_.platform;
  if (!platform || !platform->has_window()) return;
  // Starts from the current frame so that its other fields stay. The request is for the view, and
  // the frame includes the decorations: a 640 by 480 view with decorations of 16 by 39 needs a 656
  // by 519 frame.
  WindowFrame frame = platform->window_frame();
  const ViewSize decorations = platform->decorations();
  frame.width = width + decorations.width;
  frame.height = height + decorations.height;
  platform->set_window_frame(frame);
}

bool RuntimeScriptTarget::full_screen() { return rt_.platform && rt_.platform->window_full_screen(); }

RuntimeCommand RuntimeScriptTarget::controller(const InputEvent& event) {
  // If the platform takes the event for a virtual controller, it must not reach the sink from here
  // as well, or it would count twice. Otherwise it goes to the sink directly.
  if (rt_.platform && rt_.platform->drive_virtual_controller(event)) return RuntimeCommand::None;
  return sink_.input(event);
}

void RuntimeScriptTarget::toggle_full_screen() {
  if (rt_.platform) rt_.platform->toggle_full_screen();
}

uint32_t RuntimeScriptTarget::input_room() {
  const uint32_t queued = rt_.vm.queue.count();
  // Tested before subtracting, because the unsigned difference would wrap to a huge room if the
  // count were above the limit.
  return queued >= EventQueue::MAX_QUEUED_EVENTS ? 0 : EventQueue::MAX_QUEUED_EVENTS - queued;
}

bool RuntimeScriptTarget::screen_settled() {
  const VmThreadState& vm = rt_.vm;
  // Settled means that nothing runs, no event code is current, the queue is empty and the last
  // present is done. The values are read one after another, not as one snapshot, so `screenshot`
  // still checks for runs that begin afterwards.
  return !vm.vm_busy.load() && vm.current_code.load() == 0 && vm.queue.count() == 0 &&
         rt_.presentation.present_done.load();
}

bool RuntimeScriptTarget::screenshot(const std::string& path) {
  // A run that starts while the pixels are copied may draw into them: copy
  // again until no run began or ended meanwhile (a few tries at most).
  ScreenCapture capture;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Read before the copy and compared after it: an equal count shows that no run was counted in
    // between, and vm_busy covers one still in progress. After the fifth try the last copy is
    // written regardless.
    const uint64_t runs = rt_.vm.runs.load();
    if (!capture_screen(rt_, capture)) return false;
    if (rt_.vm.runs.load() == runs && !rt_.vm.vm_busy.load()) break;
  }
  return write_png_rgb(path, capture.width, capture.height, capture.rgb);
}

bool capture_screen(Runtime& rt, ScreenCapture& out) {
  // Held until the copy is finished, so whoever else takes screen_lock waits that long.
  std::lock_guard<std::mutex> guard(rt.presentation.screen_lock);
  const Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
  if (!screen.pixels) return false;
  // The smaller of the two sizes keeps the copy within both the logical picture and the physical
  // rows.
  out.width = std::min(screen.logical_width, screen.physical_width);
  out.height = std::min(screen.logical_height, screen.physical_height);
  if (out.width <= 0 || out.height <= 0) return false;
  // Three bytes a pixel without padding, so 640 by 480 takes 921600. The cast makes the product be
  // computed in size_t rather than int.
  out.rgb.resize(size_t(out.width) * out.height * 3);
  const uint8_t* pixels = screen.pixels.get();
  for (int y = 0; y < out.height; ++y) {
    // Source rows are line_length bytes apart, which may be more than the width needs, while
    // output rows follow each other directly.
    const uint8_t* row = pixels + size_t(y) * screen.line_length;
    uint8_t* rgb = out.rgb.data() + size_t(y) * out.width * 3;
    for (int x = 0; x < out.width; ++x) {
      // A screen pixel has four bytes, of which the first is skipped: for x = 1, bytes 5, 6 and 7
      // of the row become bytes 3, 4 and 5 of the output.
      rgb[x * 3] = row[x * 4 + 1];
      rgb[x * 3 + 1] = row[x * 4 + 2];
      rgb[x * 3 + 2] = row[x * 4 + 3];
    }
  }
  return true;
}

bool write_screen_png(Runtime& rt, const std::string& path) {
  ScreenCapture capture;
  // Copies once, without the repeated tries that RuntimeScriptTarget::screenshot makes when a run
  // comes in between.
  return capture_screen(rt, capture) && write_png_rgb(path, capture.width, capture.height, capture.rgb);
}

// ---------------------------------------------------------------------------
// The scripted main loop.

uint64_t script_clock_ns() {
  // The steady clock does not jump when the system time is set, so script times stay even.
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// A start_ns of zero means that script time begins now; another value must be a reading of
// script_clock_ns, since `tick` subtracts it from that clock.
ScriptedMainLoop::ScriptedMainLoop(Runtime& rt, MainLoopClient& shell, PlatformEventSink& sink, Script script,
                                   uint64_t start_ns)
    : rt_(rt),
      shell_(shell),
      target_(rt, sink, shell),
      player_(std::move(script), target_),
      start_ns_(start_ns ? start_ns : script_clock_ns()) {}

void ScriptedMainLoop::tick() {
  // Read on each tick, so the loop follows the clock's present mode.
  if (rt_.host_services.clock.is_virtual.load()) {
    virtual_tick();
    return;
  }
  shell_.tick();
  // Whole milliseconds since the start, rounded down: 2500000 ns is 2 ms. The shell has its tick
  // first, so the steps meet its updated state.
  player_.advance(static_cast<uint32_t>((script_clock_ns() - start_ns_) / 1000000));
}

bool ScriptedMainLoop::machine_settled() {
  // Asleep on the queue: no event is being taken or run and no tick is due.
  return rt_.vm.asleep() && target_.screen_settled();
}

// Drives the virtual clock by one tick a call at most. While the machine is busy it returns early
// and time stands still for the script, so results do not depend on how fast the computer is; only
// a machine busy beyond the settle limit gets ticks anyway.
void ScriptedMainLoop::virtual_tick() {
  constexpr uint64_t MS_NS = 1'000'000;
  const uint64_t now_ns = script_clock_ns();
  const bool settled = machine_settled();
  if (settled) {
    busy_since_ns_ = 0;
  } else {
    // Zero stands for "not busy", so the first busy call notes the time and later ones leave it
    // alone.
    if (busy_since_ns_ == 0) busy_since_ns_ = now_ns;
    if (now_ns - busy_since_ns_ < uint64_t{ScriptPlayer::SETTLE_LIMIT_MS} * MS_NS) return;
    // A machine that stays busy gets its ticks no faster than real time, at least TICK_MS apart.
    if (now_ns - last_tick_ns_ < TICK_MS * MS_NS) return;
  }
  last_tick_ns_ = now_ns;
  // The script's time is the clock's, which a pause of the image may have
  // moved on beyond the last tick.
  RunClock& clock = rt_.host_services.clock;
  const auto now_ms = static_cast<uint32_t>(clock.virtual_ms.load());
  if (player_.due(now_ms)) {
    player_.advance(now_ms);
    // A machine that does not settle gets its ticks all the same.
    if (settled) return;
  }
  // The tick's time; a pause of the image may have moved the clock further
  // already, and the ticks it spanned follow one by one.
  ticked_ms_ += TICK_MS;
  uint64_t seen = clock.virtual_ms.load();
  // Raises the clock to ticked_ms_ and never sets it back: from 100 with ticked_ms_ at 120 it
  // becomes 120, while 150 stays. A failed exchange reloads `seen`, so a change made elsewhere
  // meanwhile is compared again and not overwritten.
  while (seen < ticked_ms_ && !clock.virtual_ms.compare_exchange_weak(seen, ticked_ms_)) {
  }
  // Comes after the clock has moved, so the shell's tick sees the new time.
  shell_.tick();
}

}  // namespace orva
