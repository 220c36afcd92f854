// The window's connection to the Wayland compositor. When the compositor
// exits, SDL carries on without a word and without a window; the platform
// asks the connection itself.
#pragma once

#include <SDL.h>

namespace orva {

// True once the connection of `window` to its compositor has failed (the
// compositor exited); false for a window that is not a Wayland one.
bool wayland_connection_failed(SDL_Window* window);

// Whether the window decoration library SDL uses on Wayland has a plugin to
// draw decorations with. Without one it says so on standard error for every
// window; it then draws none anyway, so it need not be used at all.
bool window_decoration_plugin_present();

}  // namespace orva
