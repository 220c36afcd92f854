/*
 * Carries out the library actions of the command line and finds a game's path by its name. An
 * action loads the library, edits the copy in memory and writes it back only when something
 * changed. Results go to `out`, while notices and refusals go to `err`, so a script can read the
 * list undisturbed. check_library_arguments has to pass before run_library_command, which indexes
 * the arguments without checking them.
 */
#include "library/library_command.h"

#include "library/game_library.h"
#include "library/library_edits.h"

namespace orva {

namespace {

void print_notice(std::FILE* err, const LibraryLoad& load) {
  if (!load.notice.empty()) std::fprintf(err, "orva: %s\n", load.notice.c_str());
}

// Returns an exit status. The `writable` test comes first, since saving would replace a file the
// load said must stay.
int save(const std::string& library_path, const LibraryLoad& load, std::FILE* err) {
  if (!load.writable) {
    std::fprintf(err, "orva: the game library %s is left unchanged\n", library_path.c_str());
    return 1;
  }
  if (const std::string problem = save_library(library_path, load.library); !problem.empty()) {
    std::fprintf(err, "orva: cannot write the game library %s: %s\n", library_path.c_str(), problem.c_str());
    return 1;
  }
  return 0;
}

int report_added(const AddOutcome& outcome, std::FILE* err) {
  for (const std::string& line : outcome.refused) std::fprintf(err, "orva: %s\n", line.c_str());
  return outcome.refused.empty() ? 0 : 1;
}

}  // namespace

// "" means the arguments fit; add takes one path or more, scan and remove exactly one, list none.
std::string check_library_arguments(const std::string& action, const std::vector<std::string>& arguments) {
  if (action == "add") return arguments.empty() ? "--library add needs the paths of games" : "";
  if (action == "scan") return arguments.size() == 1 ? "" : "--library scan takes one folder";
  if (action == "list") return arguments.empty() ? "" : "--library list takes nothing more";
  if (action == "remove") return arguments.size() == 1 ? "" : "--library remove takes one game's name or path";
  return "--library takes add, scan, list or remove, not '" + action + "'";
}

int run_library_command(const std::string& library_path, const std::string& action,
                        const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
  if (library_path.empty()) {
    std::fprintf(err, "orva: no folder for the game library: neither XDG_DATA_HOME nor HOME is set\n");
    return 1;
  }
  LibraryLoad load = load_library(library_path);
  print_notice(err, load);
  // A reference into `load`, so that the edits below are what save() writes.
  Library& library = load.library;

  if (action == "list") {
    for (const LibraryGame& game : library.games) {
      std::fprintf(out, "%s\t%s\n", game.name.c_str(), game.path.c_str());
      if (!game_present(game))
        std::fprintf(err, "orva: %s: its folder %s has gone\n", game.name.c_str(), game.path.c_str());
    }
    // Flushing here lets a failed write, such as to a full disk, reach the exit status; games
    // whose folders have gone do not change it.
    return std::fflush(out) == 0 ? 0 : 1;
  }
  if (action == "remove") {
    const std::vector<size_t> found = find_games(library, arguments[0]);
    // Removes nothing unless the key names exactly one game.
    if (found.size() != 1) {
      std::fprintf(err,
                   found.empty() ? "orva: no game in the library is named %s\n"
                                 : "orva: several games in the library are named %s: give its path\n",
                   arguments[0].c_str());
      return 1;
    }
    library.games.erase(library.games.begin() + static_cast<std::ptrdiff_t>(found[0]));
    return save(library_path, load, err);
  }
  // Any action other than list, remove and scan ends up as an add.
  const AddOutcome outcome = action == "scan" ? scan_folder(library, arguments[0]) : add_games(library, arguments);
  // Games found again count too, as their paths may have changed. With two good paths and one bad,
  // both games are saved, one line is printed and the status is 1.
  const int saved = outcome.added + outcome.found_again > 0 ? save(library_path, load, err) : 0;
  const int refused = report_added(outcome, err);
  if (action == "scan" && outcome.added + outcome.found_again == 0 && outcome.refused.empty()) {
    std::fprintf(err, "orva: no games below %s\n", arguments[0].c_str());
  }
  // A failed save takes precedence; a scan that finds nothing still returns 0.
  return saved != 0 ? saved : refused;
}

// `why` is set for several matches or a folder that has gone, and left alone when nothing matches.
std::string library_game_path(const std::string& library_path, const std::string& name, std::string& why,
                              std::FILE* err) {
  if (library_path.empty()) return "";
  const LibraryLoad load = load_library(library_path);
  print_notice(err, load);
  const std::vector<size_t> found = find_games(load.library, name);
  if (found.size() > 1) {
    why = "several games in the library are named " + name;
    return "";
  }
  if (found.empty()) return "";
  const LibraryGame& game = load.library.games[found[0]];
  if (!game_present(game)) {
    why = "the folder of the library's game " + name + ", " + game.path + ", has gone";
    return "";
  }
  return game.path;
}

}  // namespace orva
