#include "shell/key_codes.h"

namespace orva {

// clang-format off
const std::array<uint8_t, 128> KEY_CODE_TABLE = {
    // 0x00: A S D F H G Z X C V (section) B Q W E R
    65, 83, 68, 70, 72, 71, 90, 88, 67, 86, 0, 66, 81, 87, 69, 82,
    // 0x10: Y T 1 2 3 4 6 5 = 9 7 - 8 0 ] O
    89, 84, 49, 50, 51, 52, 54, 53, 187, 57, 55, 189, 56, 48, 221, 79,
    // 0x20: U [ I P Return L J ' K ; \ , / N M .
    85, 219, 73, 80, 13, 76, 74, 222, 75, 186, 220, 188, 191, 78, 77, 190,
    // 0x30: Tab Space ` Delete (none) Escape rCommand Command Shift CapsLock Option Control rShift rOption rControl Fn
    9, 32, 192, 8, 0, 27, 0, 0, 16, 20, 18, 17, 0, 0, 0, 0,
    // 0x40: F17 kp. (none) kp* (none) kp+ (none) Clear volup voldown mute kp/ kpEnter (none) kp- F18
    0, 110, 0, 106, 0, 107, 0, 144, 0, 0, 0, 111, 13, 0, 109, 0,
    // 0x50: F19 kp= kp0 kp1 kp2 kp3 kp4 kp5 kp6 kp7 F20 kp8 kp9 yen underscore kp,
    0, 187, 96, 97, 98, 99, 100, 101, 102, 103, 0, 104, 105, 0, 0, 0,
    // 0x60: F5 F6 F7 F3 F8 F9 Eisu F11 Kana F13 F16 F14 (none) F10 (none) F12
    116, 117, 118, 114, 119, 120, 0, 122, 0, 44, 0, 145, 0, 121, 0, 123,
    // 0x70: (none) F15 Help Home PageUp FwdDelete F4 End F2 PageDown F1 Left Right Down Up (none)
    0, 19, 45, 36, 33, 46, 115, 35, 113, 34, 112, 37, 39, 40, 38, 0,
};
// clang-format on

bool is_character_key(int key_code) {
  if ((key_code & 0x7F) == KEY_SPACE) return true;
  const uint8_t vk = vk_for_key(key_code);
  return (vk >= 48 && vk <= 57) || (vk >= 65 && vk <= 90) || vk >= 186;
}

bool is_modifier_key(int key_code) { return key_code >= KEY_RIGHT_COMMAND && key_code <= KEY_FUNCTION; }

}  // namespace orva
