// The physical keys the image knows and the virtual-key codes it was written
// for. A key is named by its key code, 0..127 (the index into
// KEY_CODE_TABLE); every platform maps its own key numbers onto these by
// physical position, so the same key always yields the same virtual-key code.
#pragma once

#include <array>
#include <cstdint>

namespace orva {

// Virtual-key code of each key code; 0: the key has none.
extern const std::array<uint8_t, 128> KEY_CODE_TABLE;

// Key codes the translation treats specially.
inline constexpr int KEY_RETURN = 0x24;
inline constexpr int KEY_SPACE = 0x31;
inline constexpr int KEY_Q = 0x0C;
inline constexpr int KEY_KEYPAD_ENTER = 0x4C;
inline constexpr int KEY_F12 = 0x6F;
inline constexpr int KEY_RIGHT_COMMAND = 0x36;
inline constexpr int KEY_COMMAND = 0x37;
inline constexpr int KEY_SHIFT = 0x38;
inline constexpr int KEY_CAPS_LOCK = 0x39;
inline constexpr int KEY_OPTION = 0x3A;
inline constexpr int KEY_CONTROL = 0x3B;
inline constexpr int KEY_RIGHT_SHIFT = 0x3C;
inline constexpr int KEY_RIGHT_OPTION = 0x3D;
inline constexpr int KEY_RIGHT_CONTROL = 0x3E;
inline constexpr int KEY_FUNCTION = 0x3F;

// Virtual-key codes the shell posts itself.
inline constexpr int32_t VK_SHIFT = 16;
inline constexpr int32_t VK_CONTROL = 17;  // the command key, as the image knows it
inline constexpr int32_t VK_ALT = 18;      // the option key

inline uint8_t vk_for_key(int key_code) { return KEY_CODE_TABLE[static_cast<unsigned>(key_code) & 0x7F]; }

// The Space key, the digit row, the letters and the punctuation keys.
bool is_character_key(int key_code);

// Shift, Command, Option, Control, Caps Lock and Function: they reach the
// image only as modifier changes.
bool is_modifier_key(int key_code);

}  // namespace orva
