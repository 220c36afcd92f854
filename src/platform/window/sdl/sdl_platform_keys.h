// SDL scancodes (physical keys) mapped onto the runtime's key codes: each
// key is given the code of the key in the same place, so the image sees the
// same virtual-key code for the same physical key on every keyboard.
#pragma once

#include <SDL_scancode.h>

#include "platform/window/platform_events.h"

namespace orva {

// NO_KEY for keys the runtime does not know (the Super keys among them).
int key_code_for_scancode(SDL_Scancode scancode);

// The runtime's modifiers from SDL's: Ctrl is the command key, Alt the
// option key.
KeyModifiers modifiers_from_sdl(unsigned sdl_mods);

}  // namespace orva
