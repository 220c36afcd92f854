// The vocabulary in which a platform hands input and window notifications to
// the shell: small platform-free records, so that the translation into
// events is plain logic that runs (and is tested) without a window system.
#pragma once

#include <cstdint>
#include <string>

namespace orva {

enum class InputKind : uint8_t {
  KeyDown,  // a key went down (or repeats)
  KeyUp,
  Text,  // characters typed (follows its KeyDown; may come alone)
  ButtonDown,
  ButtonUp,
  PointerMove,
  Wheel,
  // Game controllers: `controller` is the device's id for as long as it
  // stays attached.
  ControllerAdded,  // `text`: the controller's name
  ControllerRemoved,
  ControllerButtonDown,  // `control`: a PadButton
  ControllerButtonUp,
  ControllerAxis,  // `control`: a PadAxis; `axis_value`: -32768..32767 (triggers 0..32767)
};

// A game controller's buttons and axes, in the order of the standard
// controller layout (face buttons by position: A bottom, B right, X left,
// Y top).
enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Misc,
  Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int PAD_BUTTON_COUNT = static_cast<int>(PadButton::Count);
inline constexpr int PAD_AXIS_COUNT = static_cast<int>(PadAxis::Count);

struct KeyModifiers {
  bool shift = false;
  bool command = false;  // either Ctrl key
  bool option = false;   // either Alt key
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// Physical key numbers: the index of a key in the runtime's key-code table
// (see shell/key_codes.h). NO_KEY: a key the table does not know.
inline constexpr int NO_KEY = -1;

// Mouse buttons, numbered as the runtime counts them.
inline constexpr int BUTTON_LEFT = 0;
inline constexpr int BUTTON_RIGHT = 1;
inline constexpr int BUTTON_MIDDLE = 2;  // 3: the first extra button, 4 and up: higher ones

struct InputEvent {
  InputKind kind = InputKind::KeyDown;
  // Keys.
  int key_code = NO_KEY;
  bool repeat = false;
  bool has_characters = true;  // false for a dead key (it produces no characters yet)
  KeyModifiers modifiers;      // the modifier keys held once this event has happened
  // Text: UTF-8.
  std::string text;
  // Buttons, moves and wheel: position in view units, origin top left.
  int button = BUTTON_LEFT;
  int clicks = 1;
  int x = 0, y = 0;
  // Wheel: steps as the desktop reports them; dy > 0 away from the user,
  // dx > 0 to the left.
  double wheel_dx = 0.0, wheel_dy = 0.0;
  // Controllers.
  int controller = 0;
  int control = 0;
  int axis_value = 0;
};

// What a key asks of the runtime itself rather than of the image.
enum class RuntimeCommand : uint8_t { None, Quit, ToggleFullScreen, Screenshot };

enum class WindowNotice : uint8_t {
  FrameChanged,       // the view's size changed
  Resized,            // the window's size changed
  LiveResizeStarted,  // the user started dragging an edge
  LiveResizeEnded,
  Moved,
  Minimized,
  Restored,  // back from minimized
  EnteredFullScreen,
  ExitedFullScreen,
  CloseButton,
  Activated,  // the application became active
  Deactivated,
};

}  // namespace orva
