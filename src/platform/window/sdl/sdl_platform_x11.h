// The window as the X server has it. SDL keeps its own record of the
// window's size and updates it as soon as it asks for a change: without a
// window manager a full-screen request changes that record to the display's
// size while the window stays as it was, and under one the change arrives
// only once the manager has answered. These helpers ask the server itself,
// through the X library SDL uses, and keep the library from
// ending the process when a request fails because another client destroyed
// the window.
#pragma once

#include <SDL.h>

#include <optional>

namespace orva {

struct PointSize {
  int width = 0, height = 0;
  friend bool operator==(const PointSize&, const PointSize&) = default;
};

struct PointRect {
  int x = 0, y = 0, width = 0, height = 0;  // the top-left corner in root coordinates
};

struct PointBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The decorations the window manager has put around `window` as it says on
// the window now (_NET_FRAME_EXTENTS); nothing when it says nothing.
std::optional<PointBorders> x11_frame_extents(SDL_Window* window);

// The client area of `window` in points as the X server has it now; nothing
// when the window is not an X11 window or the server cannot tell.
std::optional<PointRect> x11_client_rect(SDL_Window* window);

// The X connection's file descriptor of `window`; -1 when it is not an X11
// window.
int x11_connection_fd(SDL_Window* window);

// Whether the desktop can put `window` in full screen: on X, a window
// manager that names itself and supports the full-screen state (a bare X
// server cannot). True where it cannot be told (not an X11 window).
bool x11_full_screen_supported(SDL_Window* window);

// Replaces the X library's error handler, which ends the process with
// status 1, by one that records what failed. Called before SDL starts its
// X11 driver: SDL keeps the handler it finds at start and puts it back when
// it ends, and errors about a destroyed window still arrive then.
void x11_catch_errors();
// Calls `lost` when the connection to the X server breaks (the server
// ended). `lost` must not return: the X library cannot carry on, and would
// end the process at once were it to return.
void x11_on_connection_lost(void (*lost)());
// True once a request failed because a window or drawable no longer
// exists; clears the record.
bool x11_take_window_lost();

}  // namespace orva
