// What a game controller does in a game, as the player set it: games know
// only keys and the mouse, so every button stands for a key (with its
// modifiers) or a mouse button, and the left stick moves the pointer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/window/platform_events.h"
#include "shell/runtime_keys.h"

namespace orva {

struct PadBinding {
  enum class Kind : uint8_t { None, Key, Mouse };
  Kind kind = Kind::None;
  KeyChord key;                    // Key
  int mouse_button = BUTTON_LEFT;  // Mouse
  friend bool operator==(const PadBinding&, const PadBinding&) = default;
};

using PadBindings = std::array<PadBinding, PAD_BUTTON_COUNT>;

struct ControllerSettings {
  bool enabled = true;
  // Part of the name of the controller to use (any case); empty: the first.
  std::string choose;
  int speed = 900;     // pointer speed at full deflection, view pixels a second
  int dead_zone = 15;  // percent of the stick's travel that moves nothing
  int slow = 25;       // percent of the speed while the left trigger is held
  PadBindings buttons = default_pad_bindings();

  // The D-pad on the arrow keys, A on Return, B on Escape, the right
  // shoulder on the left mouse button, the left shoulder on the right one.
  static PadBindings default_pad_bindings();
};

// A button's name in the configuration and in scripts: a, b, x, y, back,
// guide, start, leftstick, rightstick, leftshoulder, rightshoulder, dpup,
// dpdown, dpleft, dpright, misc.
const char* pad_button_name(PadButton button);
bool parse_pad_button(std::string_view name, PadButton& out);
// An axis's name: leftx, lefty, rightx, righty, lefttrigger, righttrigger.
const char* pad_axis_name(PadAxis axis);
bool parse_pad_axis(std::string_view name, PadAxis& out);

// A binding: a key chord ("space", "ctrl+s"), mouse-left, mouse-right,
// mouse-middle, or none.
bool parse_pad_binding(std::string_view written, PadBinding& out);

}  // namespace orva
