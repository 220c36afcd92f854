// The keys the runtime keeps for itself (quit, full screen, screenshot):
// which chord each is, and the names by which the player's configuration
// and scripts write a key with its modifiers ("ctrl+q", "alt+return").
#pragma once

#include <string>
#include <string_view>

#include "platform/window/platform_events.h"

namespace orva {

struct KeyChord {
  int key_code = NO_KEY;
  KeyModifiers modifiers;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct RuntimeKeys {
  KeyChord quit{0x0C, {false, true, false}};         // Ctrl+Q
  KeyChord full_screen{0x24, {false, false, true}};  // Alt+Return (the keypad's Enter too)
  KeyChord screenshot{0x6F, {false, true, false}};   // Ctrl+F12
};

// The runtime command a key-down stands for under `keys`. The modifiers
// must match exactly, except that Shift is ignored when the chord has none.
RuntimeCommand runtime_command_for(const RuntimeKeys& keys, const InputEvent& e);

// "ctrl+shift+a": modifiers (ctrl, shift, alt) and a key name as
// script_key_code knows it. A modifier key named alone is held by itself.
bool parse_key_chord(std::string_view written, KeyChord& out);
// The chord written back, e.g. "ctrl+q".
std::string key_chord_name(const KeyChord& chord);

}  // namespace orva
