// Where the game's files are: the resource folder (read only), the per-user
// data folder (where everything the game writes goes) and the game's name.
#pragma once

#include <optional>
#include <string>

namespace orva {

struct Folders {
  std::string resource_folder;  // ends with "/"
  std::string data_folder;      // ends with "/"; created only when the game writes
  std::string bundle_path;      // the game folder or NAME.app, without a trailing "/"
  std::string display_name;     // the game's display name
  std::string web_address;      // the property list's "ZRKWebAddress"; empty when it has none
};

// What the command line says about the game.
struct FolderRequest {
  std::string game_path;                    // a folder holding main.zb, or NAME.app
  std::optional<std::string> display_name;  // overrides the property list's name
  std::optional<std::string> data_dir;      // replaces the per-user data base
};

// Which of the folders cannot be used.
enum class FolderProblem { None, GameFolder, DataFolder };

struct FolderLocation {
  Folders folders;
  FolderProblem problem = FolderProblem::None;
  std::string error;  // empty on success; otherwise a line for the user: the path and the reason
};

// Works out the three paths and the display name. A game path given as
// NAME.app is a bundle (resources in Contents/Resources/, names in
// Contents/Info.plist); any other folder is its own resource folder, with an
// optional Info.plist inside. The display name is the request's, else the
// property list's "ZRKGameName", else the folder's name without ".app". The
// data folder is BASE/Talvenor/<name>/, BASE being the request's data_dir or
// ${XDG_DATA_HOME:-$HOME/.local/share}. Nothing is created.
FolderLocation locate_folders(const FolderRequest& request);

// An absolute path without "." / ".." components or a trailing "/".
std::string absolute_folder(const std::string& path);

// The folder name the data folder uses for a display name: the name itself
// unless it could name another place ("/" inside, ".", ".." or empty).
std::string data_folder_component(const std::string& display_name);

}  // namespace orva
