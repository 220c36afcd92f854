// The player's library of games: what is kept of each game between runs,
// and the file it is kept in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orva {

struct LibraryGame {
  std::string name;  // the display name shown and matched by `orva NAME`
  std::string path;  // absolute: the game's folder or NAME.app, without a trailing "/"
  // For a game a scan found: the absolute folder the scan started from and
  // the game's path relative to it, so that the game is found again when
  // the whole tree has moved. Both empty for a game added on its own.
  std::string scan_root;
  std::string relative;
  uint64_t fingerprint = 0;  // of its program image (see game_probe.h)
  int64_t last_played = 0;   // seconds since the epoch; 0: never
  int64_t play_seconds = 0;  // all runs together
  bool favourite = false;
  bool in_applications_menu = false;  // a desktop entry of its own was written
};

struct Library {
  std::vector<LibraryGame> games;
};

// The library file's format version; a file of a later version is read but
// never written over.
inline constexpr int LIBRARY_FORMAT_VERSION = 1;

struct LibraryLoad {
  Library library;
  // False when the file may not be replaced (a later version, or a damaged
  // file that could not be moved aside).
  bool writable = true;
  // One line for the player, or empty: a damaged file moved aside, a file of
  // a later version, a file that cannot be read.
  std::string notice;
};

// Reads the library at `path`; a missing file is an empty library. A damaged
// file is renamed to PATH.damaged (PATH.damaged.2, ... when that is taken),
// never emptied or overwritten, and the load starts an empty library; the
// notice says where the old one went. It is told once, since the file is no
// longer there the next time.
LibraryLoad load_library(const std::string& path);

// The file's text for `library`.
std::string library_text(const Library& library);

// Replaces the library file atomically, creating its folder when missing.
// Returns "" or the reason it could not be written.
std::string save_library(const std::string& path, const Library& library);

}  // namespace orva
