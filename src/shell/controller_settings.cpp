/*
 * Ties controller buttons and axes to their written names and turns a written binding into a
 * PadBinding. Two tables indexed by enum value serve both directions: a name is read out by index,
 * and a search over the same table gives the index back as the enum value. Names and bindings are
 * lowered before they are compared, so case does not matter. A parser that fails returns false and
 * leaves the caller's output as it was. The defaults are built with the same chord parser that
 * reads written bindings.
 */
#include "shell/controller_settings.h"

#include <cctype>
#include <tuple>

#include "shell/script_player.h"

namespace orva {

namespace {

// A name's position is its PadButton value, so the order must follow the enum. Entries must be in
// lower case, because only the name searched for is lowered. A missing entry would be a null
// pointer, which the comparison in find_name cannot take.
constexpr std::array<const char*, PAD_BUTTON_COUNT> BUTTON_NAMES = {"a",
                                                                    "b",
                                                                    "x",
                                                                    "y",
                                                                    "back",
                                                                    "guide",
                                                                    "start",
                                                                    "leftstick",
                                                                    "rightstick",
                                                                    "leftshoulder",
                                                                    "rightshoulder",
                                                                    "dpup",
                                                                    "dpdown",
                                                                    "dpleft",
                                                                    "dpright",
                                                                    "misc"};
constexpr std::array<const char*, PAD_AXIS_COUNT> AXIS_NAMES = {"leftx",  "lefty",       "rightx",
                                                                "righty", "lefttrigger", "righttrigger"};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed: std::tolower is undefined for a negative value other than
  // EOF, and a byte above 0x7F is negative where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The enum value whose name (any case) is `name`.
template <typename Enum, size_t N>
bool find_name(const std::array<const char*, N>& names, std::string_view name, Enum& out) {
  const std::string n = lower(name);
  for (size_t i = 0; i < N; ++i) {
    if (n == names[i]) {
      out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

PadBinding key_binding(const char* name) {
  PadBinding b;
  b.kind = PadBinding::Kind::Key;
  // The parser's answer is not looked at here, so the name must be one that parse_key_chord
  // accepts.
  parse_key_chord(name, b.key);
  return b;
}

PadBinding mouse_binding(int button) {
  PadBinding b;
  b.kind = PadBinding::Kind::Mouse;
  b.mouse_button = button;
  return b;
}

}  // namespace

PadBindings ControllerSettings::default_pad_bindings() {
  // Buttons not set below stay at Kind::None, for which the translator sends no event.
  PadBindings b{};
  b[size_t(PadButton::DpadUp)] = key_binding("up");
  b[size_t(PadButton::DpadDown)] = key_binding("down");
  b[size_t(PadButton::DpadLeft)] = key_binding("left");
  b[size_t(PadButton::DpadRight)] = key_binding("right");
  b[size_t(PadButton::A)] = key_binding("return");
  b[size_t(PadButton::B)] = key_binding("escape");
  b[size_t(PadButton::RightShoulder)] = mouse_binding(BUTTON_LEFT);
  b[size_t(PadButton::LeftShoulder)] = mouse_binding(BUTTON_RIGHT);
  return b;
}

const char* pad_button_name(PadButton button) {
  const auto i = static_cast<size_t>(button);
  // A value past the table gives an empty string, not a read out of bounds.
  return i < BUTTON_NAMES.size() ? BUTTON_NAMES[i] : "";
}

bool parse_pad_button(std::string_view name, PadButton& out) { return find_name(BUTTON_NAMES, name, out); }

const char* pad_axis_name(PadAxis axis) {
  const auto i = static_cast<size_t>(axis);
  return i < AXIS_NAMES.size() ? AXIS_NAMES[i] : "";
}

bool parse_pad_axis(std::string_view name, PadAxis& out) { return find_name(AXIS_NAMES, name, out); }

bool parse_pad_binding(std::string_view written, PadBinding& out) {
  const std::string w = lower(written);
  if (w == "none") {
    out = PadBinding{};
    return true;
  }
  if (w == "mouse-left" || w == "mouse-right" || w == "mouse-middle") {
    out = mouse_binding(w == "mouse-left" ? BUTTON_LEFT : w == "mouse-right" ? BUTTON_RIGHT : BUTTON_MIDDLE);
    return true;
  }
  // Parsed into a local binding so that a chord that fails halfway cannot leave its parts in the
  // caller's.
  PadBinding b;
  b.kind = PadBinding::Kind::Key;
  if (!parse_key_chord(w, b.key)) return false;
  out = b;
  return true;
}

}  // namespace orva
