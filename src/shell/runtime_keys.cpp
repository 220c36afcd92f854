/*
 * Turns a key event into one of the runtime's own commands, and converts key chords to and from
 * their written form. Parsing and matching share KeyChord, so a chord read from text can be
 * compared with an event as it is. The key names themselves come from script_key_code and
 * script_key_name.
 */
#include "shell/runtime_keys.h"

#include <cctype>

#include "shell/key_codes.h"
#include "shell/script_player.h"

namespace orva {

namespace {

bool chord_matches(const KeyChord& chord, const InputEvent& e) {
  // An unset chord matches nothing, not even an event whose own key code is NO_KEY.
  if (chord.key_code == NO_KEY) return false;
  const bool key = e.key_code == chord.key_code || (chord.key_code == KEY_RETURN && e.key_code == KEY_KEYPAD_ENTER);
  const KeyModifiers& m = e.modifiers;
  const KeyModifiers& want = chord.modifiers;
  return key && m.command == want.command && m.option == want.option && (!want.shift || m.shift);
}

}  // namespace

RuntimeCommand runtime_command_for(const RuntimeKeys& keys, const InputEvent& e) {
  // The first match wins: with quit on ctrl+q and screenshot on ctrl+shift+q, pressing
  // Ctrl+Shift+Q quits, because a chord without Shift ignores it.
  if (chord_matches(keys.quit, e)) return RuntimeCommand::Quit;
  if (chord_matches(keys.screenshot, e)) return RuntimeCommand::Screenshot;
  if (chord_matches(keys.full_screen, e)) return RuntimeCommand::ToggleFullScreen;
  return RuntimeCommand::None;
}

bool parse_key_chord(std::string_view written, KeyChord& out) {
  KeyChord chord;
  std::string rest;
  for (char c : written) rest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (;;) {
    const size_t plus = rest.find('+');
    // A plus at the very end is no separator: "ctrl+" stays whole and then fails as an unknown key
    // name.
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string mod = rest.substr(0, plus);
    if (mod == "ctrl" || mod == "control") {
      chord.modifiers.command = true;
    } else if (mod == "shift") {
      chord.modifiers.shift = true;
    } else if (mod == "alt") {
      chord.modifiers.option = true;
    } else {
      return false;
    }
    rest = rest.substr(plus + 1);
  }
  chord.key_code = script_key_code(rest);
  if (chord.key_code == NO_KEY) return false;
  // A modifier key is held from its own key-down on.
  if (chord.key_code == KEY_SHIFT) chord.modifiers.shift = true;
  if (chord.key_code == KEY_COMMAND) chord.modifiers.command = true;
  if (chord.key_code == KEY_OPTION) chord.modifiers.option = true;
  // `out` is written on success alone, so a caller keeps its earlier chord when the text is bad.
  out = chord;
  return true;
}

std::string key_chord_name(const KeyChord& chord) {
  std::string out;
  // A modifier key's own flag is left out, so the chord parsed from "shift" is written back as
  // "shift" and not "shift+shift".
  if (chord.modifiers.command && chord.key_code != KEY_COMMAND) out += "ctrl+";
  if (chord.modifiers.option && chord.key_code != KEY_OPTION) out += "alt+";
  if (chord.modifiers.shift && chord.key_code != KEY_SHIFT) out += "shift+";
  return out + script_key_name(chord.key_code);
}

}  // namespace orva
