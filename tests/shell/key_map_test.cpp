// Physical keys: SDL scancodes land on the key codes of the same positions,
// so each key gives the virtual-key code the image expects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

#include "platform/window/sdl/sdl_platform_keys.h"
#include "shell/key_codes.h"

namespace orva {
namespace {

// Checks the route from an SDL scancode through a key code to a virtual key, and the reduction of
// SDL's modifier bits to KeyModifiers. Known keys are compared one by one, then all scancodes are
// walked to show that no key code with a virtual key is left out. The helper returns -1 for a
// scancode without a key code, which keeps it apart from a key whose virtual key is 0, such as
// F17.
int vk_of(SDL_Scancode s) {
  const int code = key_code_for_scancode(s);
  return code == NO_KEY ? -1 : vk_for_key(code);
}

TEST(KeyMap, LettersDigitsAndPunctuationKeepTheirVirtualKeys) {
  // SDL numbers the letter scancodes consecutively from A to Z, so one offset serves both sides: i
  // = 2 compares SDL_SCANCODE_C with 'C'.
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(vk_of(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)), 'A' + i) << char('A' + i);
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(vk_of(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)), '1' + i);
  // SDL places 0 after 9, whereas its character comes before '1'. The loop above would expect '1'
  // + 9, a colon, so zero is checked alone.
  EXPECT_EQ(vk_of(SDL_SCANCODE_0), '0');
  struct Case {
    SDL_Scancode scancode;
    int vk;
  };
  for (const Case c : {Case{SDL_SCANCODE_SEMICOLON, 186},  Case{SDL_SCANCODE_EQUALS, 187},
                       Case{SDL_SCANCODE_COMMA, 188},      Case{SDL_SCANCODE_MINUS, 189},
                       Case{SDL_SCANCODE_PERIOD, 190},     Case{SDL_SCANCODE_SLASH, 191},
                       Case{SDL_SCANCODE_GRAVE, 192},      Case{SDL_SCANCODE_LEFTBRACKET, 219},
                       Case{SDL_SCANCODE_BACKSLASH, 220},  Case{SDL_SCANCODE_RIGHTBRACKET, 221},
                       Case{SDL_SCANCODE_APOSTROPHE, 222}, Case{SDL_SCANCODE_RETURN, 13},
                       Case{SDL_SCANCODE_KP_ENTER, 13},    Case{SDL_SCANCODE_BACKSPACE, 8},
                       Case{SDL_SCANCODE_DELETE, 46},      Case{SDL_SCANCODE_INSERT, 45},
                       Case{SDL_SCANCODE_PRINTSCREEN, 44}, Case{SDL_SCANCODE_SCROLLLOCK, 145},
                       Case{SDL_SCANCODE_PAUSE, 19},       Case{SDL_SCANCODE_NUMLOCKCLEAR, 144},
                       Case{SDL_SCANCODE_KP_5, 101},       Case{SDL_SCANCODE_KP_EQUALS, 187},
                       Case{SDL_SCANCODE_F1, 112},         Case{SDL_SCANCODE_F12, 123},
                       Case{SDL_SCANCODE_F17, 0},          Case{SDL_SCANCODE_LEFT, 37},
                       Case{SDL_SCANCODE_UP, 38},          Case{SDL_SCANCODE_RIGHT, 39},
                       Case{SDL_SCANCODE_DOWN, 40},        Case{SDL_SCANCODE_ESCAPE, 27},
                       Case{SDL_SCANCODE_TAB, 9},          Case{SDL_SCANCODE_SPACE, 32}}) {
    EXPECT_EQ(vk_of(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(KeyMap, CtrlIsTheCommandKeyAltTheOptionKeyAndSuperNothing) {
  EXPECT_EQ(key_code_for_scancode(SDL_SCANCODE_LCTRL), KEY_COMMAND);
  EXPECT_EQ(key_code_for_scancode(SDL_SCANCODE_RCTRL), KEY_RIGHT_COMMAND);
  EXPECT_EQ(key_code_for_scancode(SDL_SCANCODE_LALT), KEY_OPTION);
  EXPECT_EQ(key_code_for_scancode(SDL_SCANCODE_RALT), KEY_RIGHT_OPTION);
  EXPECT_EQ(key_code_for_scancode(SDL_SCANCODE_LGUI), NO_KEY);
  EXPECT_EQ(key_code_for_scancode(SDL_SCANCODE_RGUI), NO_KEY);
  EXPECT_EQ(modifiers_from_sdl(KMOD_RCTRL), (KeyModifiers{false, true, false}));
  EXPECT_EQ(modifiers_from_sdl(KMOD_LALT | KMOD_RSHIFT), (KeyModifiers{true, false, true}));
  // Super and the lock states must not count as held modifiers, or typing with Num Lock on would
  // look like a shortcut.
  EXPECT_EQ(modifiers_from_sdl(KMOD_GUI | KMOD_CAPS | KMOD_NUM), KeyModifiers{});
}

TEST(KeyMap, EveryKeyWithAVirtualKeyIsReachable) {
  std::set<int> reached;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const int code = key_code_for_scancode(static_cast<SDL_Scancode>(s));
    if (code == NO_KEY) continue;
    ASSERT_GE(code, 0);
    // Codes must stay below 128 because the second loop looks them up as indexes of
    // KEY_CODE_TABLE.
    ASSERT_LT(code, 128);
    reached.insert(code);
  }
  for (int code = 0; code < 128; ++code) {
    // Entries with virtual key 0 have nothing to deliver, and the modifier keys are left to the
    // test above.
    if (KEY_CODE_TABLE[code] == 0 || is_modifier_key(code)) continue;
    EXPECT_TRUE(reached.count(code)) << "key code " << code << " (VK " << int(KEY_CODE_TABLE[code]) << ")";
  }
}

TEST(KeyCodes, CharacterKeys) {
  EXPECT_TRUE(is_character_key(KEY_SPACE));
  EXPECT_TRUE(is_character_key(0x00));   // A
  EXPECT_TRUE(is_character_key(0x1D));   // 0
  EXPECT_TRUE(is_character_key(0x27));   // quote, VK 222
  EXPECT_FALSE(is_character_key(0x57));  // keypad 5
  EXPECT_FALSE(is_character_key(0x40));  // F17, VK 0
  EXPECT_FALSE(is_character_key(KEY_RETURN));
  // 0x80 & 0x7F is 0, so an out-of-range code wraps to the A key instead of reading past the
  // table.
  EXPECT_EQ(vk_for_key(0x80), vk_for_key(0x00));  // masked with 0x7F
}

}  // namespace
}  // namespace orva
