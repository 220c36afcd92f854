// Changes to the library: adding games, scanning a folder for them, removing,
// locating a game that has moved, and what a play adds. Each works on a
// Library in memory; the caller loads and saves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/game_library.h"

namespace orva {

struct AddOutcome {
  int added = 0;
  int found_again = 0;               // games already in the library, their paths brought up to date
  std::vector<std::string> refused;  // one line per path that is not a game
};

// Adds the games at `paths` (folders, bundles or main.zb files). A game
// already there keeps its history; a game whose folder had gone and that is
// found at a new place (the same program image) takes that place.
AddOutcome add_games(Library& library, const std::vector<std::string>& paths);

// Adds every game below `folder` (at most a few levels deep; a game's own
// folder is not searched further), keeping each one's path relative to the
// folder. A game whose folder had gone is found again at its new place by its
// path below the scan's folder or by its program image.
AddOutcome scan_folder(Library& library, const std::string& folder);

// The games that `key` names: the one at that path, else those of that name
// (exactly, else without regard to ASCII case).
std::vector<size_t> find_games(const Library& library, const std::string& key);

// Whether the game's folder is still there.
bool game_present(const LibraryGame& game);

// Gives the game at `index` the new place `path` (which must be that game or
// another one); games of the same scan whose folders have gone too and that
// are found below the new place at their relative paths move with it.
// Returns "" or why the path cannot be taken.
std::string locate_game(Library& library, size_t index, const std::string& path);

// A play of the game at `index` that began at `started` and lasted `seconds`.
void record_play(LibraryGame& game, int64_t started, int64_t seconds);

}  // namespace orva
