// Where each game's window was: its windowed frame when the game last ended,
// kept per game (by display name) in a small state file of the player's,
// ${XDG_STATE_HOME:-$HOME/.local/state}/orva/windows, one game a line:
// "X Y WIDTH HEIGHT NAME" (runtime screen coordinates, view units). A frame
// is restored only where it still lies on one of the displays; a frame the
// game asks for itself comes later and wins.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/platform.h"

namespace orva {

using WindowPlaces = std::map<std::string, WindowFrame>;

// The state file's path; empty when neither XDG_STATE_HOME nor HOME is set.
std::string window_places_path();

// The places in `text`; lines that do not read as a place are skipped.
WindowPlaces parse_window_places(const std::string& text);
std::string window_places_text(const WindowPlaces& places);

// The file's places (none when it is missing or unreadable).
WindowPlaces read_window_places(const std::string& path);
// Sets the game's place in the file (its folder made when missing) and
// replaces the file atomically; false when it could not be written.
bool remember_window_place(const std::string& path, const std::string& game, const WindowFrame& frame);

// Whether the whole frame lies on one display. `displays` are as
// Platform::displays() gives them (y downward from the main display's top),
// the first being the main display.
bool frame_fits_displays(const WindowFrame& frame, const std::vector<DisplayBounds>& displays);

// At start-up: gives the window the game's remembered frame where it fits.
// Returns whether it did.
bool restore_window_place(Platform& platform, const std::string& path, const std::string& game);
// At the end: keeps the window's frame, unless it is in full screen (the
// windowed frame remembered before stays).
void keep_window_place(Platform& platform, const std::string& path, const std::string& game);

}  // namespace orva
