// GAME as a user may name it on the command line: the game's folder, its
// NAME.app bundle, or the main.zb file inside either.
#pragma once

#include <string>

namespace orva {

struct GameArgument {
  std::string folder;  // the folder or bundle to run
  std::string error;   // set when GAME names a file that is not a game's main.zb
};

// The folder or bundle that `game` names. A path that does not exist is
// passed on as it is, for the folder lookup to report.
GameArgument game_folder_from_argument(const std::string& game);

}  // namespace orva
