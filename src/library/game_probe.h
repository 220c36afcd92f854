// Whether a path on disk is a game, and what the library keeps of it. A game
// is a folder or NAME.app bundle whose main.zb starts with a valid program
// image header; nothing is taken for a game by its name alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orva {

struct ProbedGame {
  std::string path;  // absolute: the folder or bundle, without a trailing "/"
  std::string name;  // ZRKGameName of its Info.plist, else the folder's name
  std::string image_path;
  uint64_t fingerprint = 0;  // the image's size and first bytes, to know the game after a move
};

// Looks at `path` (a game's folder, its bundle, or the main.zb inside
// either). Nothing, with `why` set to one line for the player, when it is
// not a game.
std::optional<ProbedGame> probe_game(const std::string& path, std::string* why = nullptr);

// The absolute, normalised form of `path`, without a trailing "/".
std::string absolute_path(const std::string& path);

}  // namespace orva
