// `orva --library ACTION [ARGUMENT...]`: the library for scripts.
//   add PATH...       add the games at the paths
//   scan DIR          add every game below DIR
//   list              one game a line: its name, a tab, its path
//   remove NAME|PATH  remove one game
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace orva {

// The action's arguments as the command line gave them; "" or why they are
// wrong (for a usage error).
std::string check_library_arguments(const std::string& action, const std::vector<std::string>& arguments);

// Runs the action on the library at `library_path`; the list goes to `out`,
// notices and failures (one line each) to `err`. Returns the exit status: 0,
// 1 when something was not done.
int run_library_command(const std::string& library_path, const std::string& action,
                        const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// The path of the library game named `name` (see find_games) for `orva
// NAME`; "" with `why` set when there is none, or more than one. A notice of
// the load (a damaged library moved aside) goes to `err`.
std::string library_game_path(const std::string& library_path, const std::string& name, std::string& why,
                              std::FILE* err);

}  // namespace orva
