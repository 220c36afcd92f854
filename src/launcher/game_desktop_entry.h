// A game's own entry in the desktop's applications menu:
// ${XDG_DATA_HOME:-$HOME/.local/share}/applications/orva-game-ID.desktop,
// which runs the game with orva under a window class of its own
// (StartupWMClass), so the desktop tells two games' windows apart.
#pragma once

#include <string>

namespace orva {

struct GameEntry {
  std::string name;       // the menu's name for the game
  std::string game_path;  // the game's folder or bundle
  std::string program;    // the orva program to run it
  std::string icon;       // an icon file, or "" for orva's own icon
};

// "orva-game-ID", ID made from the game's path: the entry's file name
// (without ".desktop") and the window class.
std::string game_entry_id(const std::string& game_path);

// The entry's text.
std::string game_entry_text(const GameEntry& entry);

// The folder entries are written to (ends with "/"); "" when neither
// XDG_DATA_HOME nor HOME is set.
std::string applications_folder();

// Writes or removes the entry in `folder`; "" or why it failed.
std::string write_game_entry(const std::string& folder, const GameEntry& entry);
std::string remove_game_entry(const std::string& folder, const std::string& game_path);

}  // namespace orva
