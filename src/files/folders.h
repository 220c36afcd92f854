// Where the game's files are: the resource folder (read only), the per-user
// data folder (where everything the game writes goes) and the game's name.
#pragma once

#include <string>

namespace orva {

struct Folders {
  std::string resource_folder;  // ends with "/"
  std::string data_folder;      // ends with "/"; created only when the game writes
  std::string bundle_path;      // the game folder or NAME.app, without a trailing "/"
  std::string display_name;     // the game's display name
};

}  // namespace orva
