// Input translation: every key, modifier, mouse button, pointer movement and
// wheel step the platform reports becomes one or two events for the image,
// in the vocabulary it was written for (virtual-key codes, a modifier and
// button word, positions in view pixels from the top left). The runtime's
// own keys (Ctrl+Q, Alt+Enter, Ctrl+F12 unless the player rebound them) are
// taken out here and never reach the image; game controllers become keys and
// the mouse here too (controller_translation.h). Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/window/platform_events.h"
#include "shell/controller_translation.h"
#include "shell/runtime_keys.h"

namespace orva {

struct Runtime;

// Bits of the modifier and button word (ShellState::mods).
inline constexpr uint32_t MOD_LEFT_BUTTON = 0x0001;
inline constexpr uint32_t MOD_RIGHT_BUTTON = 0x0002;
inline constexpr uint32_t MOD_SHIFT = 0x0004;
inline constexpr uint32_t MOD_COMMAND = 0x0008;  // reported to the image as Control
inline constexpr uint32_t MOD_MIDDLE_BUTTON = 0x0010;
inline constexpr uint32_t MOD_BUTTON_3 = 0x0020;
inline constexpr uint32_t MOD_HIGHER_BUTTON = 0x0040;
inline constexpr uint32_t MOD_OPTION = 0x8000;  // reported as Alt

// p1 of the button and wheel events.
inline constexpr int32_t BUTTON_CODE_LEFT = 1;
inline constexpr int32_t BUTTON_CODE_RIGHT = 2;
inline constexpr int32_t BUTTON_CODE_MIDDLE = 4;
inline constexpr int32_t BUTTON_X1 = 0x8001;
inline constexpr int32_t BUTTON_X2 = 0x8002;
inline constexpr int32_t WHEEL_VERTICAL = 0x8003;
inline constexpr int32_t WHEEL_HORIZONTAL = 0x8004;

// A position packed as x | y << 16, x not masked (a negative x fills the
// upper half).
inline int32_t pack_position(int x, int y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16);
}

class InputTranslator {
 public:
  explicit InputTranslator(Runtime& rt);

  // The runtime's own keys and what a game controller does (the player's
  // configuration); the defaults until set.
  void set_runtime_keys(const RuntimeKeys& keys) { keys_ = keys; }
  void set_controller(const ControllerSettings& settings) { pad_.set_settings(settings); }
  const ControllerTranslator& controller() const { return pad_; }

  // Posts the events `e` stands for; returns the runtime command it asks
  // for instead, if any.
  RuntimeCommand handle(const InputEvent& e);

  // The application became active (true) or inactive.
  void activation(bool active);

  // Every tick (5 ms): a held stick moves the pointer.
  void tick();

 private:
  void modifiers_changed(const KeyModifiers& m);
  void key_down(const InputEvent& e);
  void key_up(const InputEvent& e);
  void text(const InputEvent& e);
  void button_down(const InputEvent& e);
  void button_up(const InputEvent& e);
  void wheel(const InputEvent& e);
  void post(uint16_t code, int32_t p1, int32_t p2, int32_t p3);

  Runtime& rt_;
  RuntimeKeys keys_;
  ControllerTranslator pad_;
  // Keys whose down was taken by the runtime: their repeats and release are
  // dropped as well.
  std::array<bool, 128> runtime_keys_down_{};
  // What the text that follows a key-down belongs to: a character key (its
  // first code unit is the character), another key (the keypad: dropped,
  // the key was reported already), or nothing (an input method: delivered
  // whole).
  enum class TextSource : uint8_t { None, CharacterKey, OtherKey };
  TextSource text_source_ = TextSource::None;
};

}  // namespace orva
