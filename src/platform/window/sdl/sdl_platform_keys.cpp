/*
 * Translates SDL's keyboard values with one switch for keys and one set of mask tests for
 * modifiers. Both functions are stateless and independent: a modifier key has a key code of its
 * own here, and its held state comes separately from the SDL modifier bits. The switch goes by
 * scancode, so the character that the user's layout puts on a key plays no part.
 */
#include "platform/window/sdl/sdl_platform_keys.h"

#include <SDL_keycode.h>

namespace orva {

// Several scancodes share one result, such as F13 and Print Screen with 0x69, so the mapping
// cannot be inverted without choosing between them. The cases follow the order of the returned
// codes, which makes a gap or a shared code easy to spot when a key is added.
int key_code_for_scancode(SDL_Scancode s) {
  switch (s) {
    // Zero is the code of a real key, so a caller has to compare the result with NO_KEY instead of
    // testing it for zero.
    case SDL_SCANCODE_A: return 0x00;
    case SDL_SCANCODE_S: return 0x01;
    case SDL_SCANCODE_D: return 0x02;
    case SDL_SCANCODE_F: return 0x03;
    case SDL_SCANCODE_H: return 0x04;
    case SDL_SCANCODE_G: return 0x05;
    case SDL_SCANCODE_Z: return 0x06;
    case SDL_SCANCODE_X: return 0x07;
    case SDL_SCANCODE_C: return 0x08;
    case SDL_SCANCODE_V: return 0x09;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x0A;  // the key left of Z on ISO keyboards
    case SDL_SCANCODE_B: return 0x0B;
    case SDL_SCANCODE_Q: return 0x0C;
    case SDL_SCANCODE_W: return 0x0D;
    case SDL_SCANCODE_E: return 0x0E;
    case SDL_SCANCODE_R: return 0x0F;
    case SDL_SCANCODE_Y: return 0x10;
    case SDL_SCANCODE_T: return 0x11;
    case SDL_SCANCODE_1: return 0x12;
    case SDL_SCANCODE_2: return 0x13;
    case SDL_SCANCODE_3: return 0x14;
    case SDL_SCANCODE_4: return 0x15;
    // The digit row is not in numerical order: 6 comes before 5 here, and 9 before 7 below. A code
    // cannot be computed from the digit.
    case SDL_SCANCODE_6: return 0x16;
    case SDL_SCANCODE_5: return 0x17;
    case SDL_SCANCODE_EQUALS: return 0x18;
    case SDL_SCANCODE_9: return 0x19;
    case SDL_SCANCODE_7: return 0x1A;
    case SDL_SCANCODE_MINUS: return 0x1B;
    case SDL_SCANCODE_8: return 0x1C;
    case SDL_SCANCODE_0: return 0x1D;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1E;
    case SDL_SCANCODE_O: return 0x1F;
    case SDL_SCANCODE_U: return 0x20;
    case SDL_SCANCODE_LEFTBRACKET: return 0x21;
    case SDL_SCANCODE_I: return 0x22;
    case SDL_SCANCODE_P: return 0x23;
    case SDL_SCANCODE_RETURN: return 0x24;
    case SDL_SCANCODE_L: return 0x25;
    case SDL_SCANCODE_J: return 0x26;
    case SDL_SCANCODE_APOSTROPHE: return 0x27;
    case SDL_SCANCODE_K: return 0x28;
    case SDL_SCANCODE_SEMICOLON: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2A;
    case SDL_SCANCODE_NONUSHASH: return 0x2A;  // the ISO key in the backslash position
    case SDL_SCANCODE_COMMA: return 0x2B;
    case SDL_SCANCODE_SLASH: return 0x2C;
    case SDL_SCANCODE_N: return 0x2D;
    case SDL_SCANCODE_M: return 0x2E;
    case SDL_SCANCODE_PERIOD: return 0x2F;
    case SDL_SCANCODE_TAB: return 0x30;
    case SDL_SCANCODE_SPACE: return 0x31;
    case SDL_SCANCODE_GRAVE: return 0x32;
    case SDL_SCANCODE_BACKSPACE: return 0x33;
    case SDL_SCANCODE_ESCAPE: return 0x35;
    // Left and right modifier keys keep separate codes, here 0x36 and 0x37, whereas
    // modifiers_from_sdl reports both sides as one flag.
    case SDL_SCANCODE_RCTRL: return 0x36;  // Ctrl plays the command key
    case SDL_SCANCODE_LCTRL: return 0x37;
    case SDL_SCANCODE_LSHIFT: return 0x38;
    case SDL_SCANCODE_CAPSLOCK: return 0x39;
    case SDL_SCANCODE_LALT: return 0x3A;  // Alt plays the option key
    case SDL_SCANCODE_RSHIFT: return 0x3C;
    case SDL_SCANCODE_RALT: return 0x3D;
    case SDL_SCANCODE_F17: return 0x40;
    case SDL_SCANCODE_KP_PERIOD: return 0x41;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x43;
    case SDL_SCANCODE_KP_PLUS: return 0x45;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x47;  // the keypad's Clear position
    case SDL_SCANCODE_KP_CLEAR: return 0x47;
    case SDL_SCANCODE_VOLUMEUP: return 0x48;
    case SDL_SCANCODE_VOLUMEDOWN: return 0x49;
    case SDL_SCANCODE_MUTE: return 0x4A;
    case SDL_SCANCODE_KP_DIVIDE: return 0x4B;
    // Differs from the main Return key's 0x24, so the two can be told apart by code.
    case SDL_SCANCODE_KP_ENTER: return 0x4C;
    case SDL_SCANCODE_KP_MINUS: return 0x4E;
    case SDL_SCANCODE_F18: return 0x4F;
    case SDL_SCANCODE_F19: return 0x50;
    case SDL_SCANCODE_KP_EQUALS: return 0x51;
    // The keypad digits run without a break only from 0 to 7 (0x52 to 0x59). F20 holds 0x5A, so 8
    // is 0x5B and 9 is 0x5C; adding the digit to 0x52 would go wrong from 8 on.
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_1: return 0x53;
    case SDL_SCANCODE_KP_2: return 0x54;
    case SDL_SCANCODE_KP_3: return 0x55;
    case SDL_SCANCODE_KP_4: return 0x56;
    case SDL_SCANCODE_KP_5: return 0x57;
    case SDL_SCANCODE_KP_6: return 0x58;
    case SDL_SCANCODE_KP_7: return 0x59;
    case SDL_SCANCODE_F20: return 0x5A;
    case SDL_SCANCODE_KP_8: return 0x5B;
    case SDL_SCANCODE_KP_9: return 0x5C;
    case SDL_SCANCODE_INTERNATIONAL3: return 0x5D;  // yen
    case SDL_SCANCODE_INTERNATIONAL1: return 0x5E;  // underscore
    case SDL_SCANCODE_KP_COMMA: return 0x5F;
    // Function keys are scattered as well: F5 is 0x60, F3 is 0x63 and F1 is 0x7A, so each needs
    // its own case.
    case SDL_SCANCODE_F5: return 0x60;
    case SDL_SCANCODE_F6: return 0x61;
    case SDL_SCANCODE_F7: return 0x62;
    case SDL_SCANCODE_F3: return 0x63;
    case SDL_SCANCODE_F8: return 0x64;
    case SDL_SCANCODE_F9: return 0x65;
    case SDL_SCANCODE_LANG2: return 0x66;  // Eisu
    case SDL_SCANCODE_F11: return 0x67;
    case SDL_SCANCODE_LANG1: return 0x68;  // Kana
    case SDL_SCANCODE_F13: return 0x69;
    case SDL_SCANCODE_PRINTSCREEN: return 0x69;  // in the F13 position
    case SDL_SCANCODE_F16: return 0x6A;
    case SDL_SCANCODE_F14: return 0x6B;
    case SDL_SCANCODE_SCROLLLOCK: return 0x6B;  // in the F14 position
    case SDL_SCANCODE_F10: return 0x6D;
    case SDL_SCANCODE_F12: return 0x6F;
    case SDL_SCANCODE_F15: return 0x71;
    case SDL_SCANCODE_PAUSE: return 0x71;   // in the F15 position
    case SDL_SCANCODE_INSERT: return 0x72;  // in the Help position
    case SDL_SCANCODE_HELP: return 0x72;
    case SDL_SCANCODE_HOME: return 0x73;
    case SDL_SCANCODE_PAGEUP: return 0x74;
    case SDL_SCANCODE_DELETE: return 0x75;
    case SDL_SCANCODE_F4: return 0x76;
    case SDL_SCANCODE_END: return 0x77;
    case SDL_SCANCODE_F2: return 0x78;
    case SDL_SCANCODE_PAGEDOWN: return 0x79;
    case SDL_SCANCODE_F1: return 0x7A;
    case SDL_SCANCODE_LEFT: return 0x7B;
    case SDL_SCANCODE_RIGHT: return 0x7C;
    case SDL_SCANCODE_DOWN: return 0x7D;
    case SDL_SCANCODE_UP: return 0x7E;
    // Catches the scancodes without a case above, including values SDL may add later.
    default: return NO_KEY;
  }
}

// Each KMOD mask covers the left and the right key, so either one sets the flag: left Shift with
// right Ctrl gives true, true, false. Other bits, such as Caps Lock and Num Lock, are ignored. The
// values are positional and must stay in the order of KeyModifiers' members.
KeyModifiers modifiers_from_sdl(unsigned m) {
  return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0, (m & KMOD_ALT) != 0};
}

}  // namespace orva
