#include "library/library_edits.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "files/host_paths.h"
#include "library/game_probe.h"

namespace orva {

namespace {

// Deep enough for a collection sorted by maker and series, shallow enough
// that scanning a home folder by mistake ends.
constexpr int MAX_SCAN_DEPTH = 6;

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the game found as `probed` is in the library: at the same path, else
// a game that has gone and has the same place below the same scan's folder,
// else one that has gone and has the same image.
std::optional<size_t> known_game(const Library& library, const ProbedGame& probed, const std::string& relative) {
  const auto& games = library.games;
  for (size_t i = 0; i < games.size(); ++i) {
    if (games[i].path == probed.path) return i;
  }
  for (size_t i = 0; i < games.size(); ++i) {
    if (!relative.empty() && games[i].relative == relative && games[i].fingerprint == probed.fingerprint &&
        !game_present(games[i])) {
      return i;
    }
  }
  for (size_t i = 0; i < games.size(); ++i) {
    if (games[i].fingerprint == probed.fingerprint && !game_present(games[i])) return i;
  }
  return std::nullopt;
}

void take(Library& library, const ProbedGame& probed, const std::string& root, const std::string& relative,
          AddOutcome& outcome) {
  if (const auto known = known_game(library, probed, relative)) {
    LibraryGame& game = library.games[*known];
    // A game added on its own at a new place no longer sits below its scan.
    if (!root.empty() || game.path != probed.path) {
      game.scan_root = root;
      game.relative = relative;
    }
    game.path = probed.path;
    game.name = probed.name;
    game.fingerprint = probed.fingerprint;
    ++outcome.found_again;
    return;
  }
  LibraryGame game;
  game.name = probed.name;
  game.path = probed.path;
  game.scan_root = root;
  game.relative = relative;
  game.fingerprint = probed.fingerprint;
  library.games.push_back(std::move(game));
  ++outcome.added;
}

void scan_below(Library& library, const std::string& root, const std::string& folder, int depth, AddOutcome& outcome) {
  std::error_code ec;
  std::vector<std::string> children;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with('.')) continue;
    // Symbolic links to folders are followed one level only through this
    // check; the depth bound ends any loop they make.
    if (it->is_directory(ec)) children.push_back(it->path().string());
  }
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    if (auto probed = probe_game(child)) {
      const std::string relative = std::filesystem::path(probed->path).lexically_relative(root).string();
      take(library, *probed, root, relative, outcome);
    } else if (depth < MAX_SCAN_DEPTH) {
      scan_below(library, root, child, depth + 1, outcome);
    }
  }
}

}  // namespace

bool game_present(const LibraryGame& game) { return is_directory(game.path); }

AddOutcome add_games(Library& library, const std::vector<std::string>& paths) {
  AddOutcome outcome;
  for (const std::string& path : paths) {
    std::string why;
    if (const auto probed = probe_game(path, &why)) {
      take(library, *probed, "", "", outcome);
    } else {
      outcome.refused.push_back(why);
    }
  }
  return outcome;
}

AddOutcome scan_folder(Library& library, const std::string& folder) {
  AddOutcome outcome;
  const std::string root = absolute_path(folder);
  if (!is_directory(root)) {
    outcome.refused.push_back(folder + " is not a folder");
    return outcome;
  }
  // The folder may itself be a game.
  if (const auto probed = probe_game(root)) {
    take(library, *probed, "", "", outcome);
    return outcome;
  }
  scan_below(library, root, root, 1, outcome);
  return outcome;
}

std::vector<size_t> find_games(const Library& library, const std::string& key) {
  std::vector<size_t> found;
  const auto& games = library.games;
  if (key.find('/') != std::string::npos || key == "." || key == "..") {
    const std::string path = absolute_path(key);
    for (size_t i = 0; i < games.size(); ++i) {
      if (games[i].path == path) found.push_back(i);
    }
    if (!found.empty()) return found;
  }
  for (size_t i = 0; i < games.size(); ++i) {
    if (games[i].name == key) found.push_back(i);
  }
  if (!found.empty()) return found;
  for (size_t i = 0; i < games.size(); ++i) {
    if (name_equal_nocase(games[i].name, key)) found.push_back(i);
  }
  return found;
}

std::string locate_game(Library& library, size_t index, const std::string& path) {
  std::string why;
  const auto probed = probe_game(path, &why);
  if (!probed) return why;
  for (size_t i = 0; i < library.games.size(); ++i) {
    if (i != index && library.games[i].path == probed->path) return probed->path + " is already in the library";
  }
  LibraryGame& game = library.games[index];
  const std::string old_root = game.scan_root;
  game.path = probed->path;
  game.name = probed->name;
  game.fingerprint = probed->fingerprint;
  if (old_root.empty() || game.relative.empty()) return "";

  // Where the scan's folder is now, when the game kept its place below it.
  const std::filesystem::path relative(game.relative);
  std::filesystem::path new_root(probed->path);
  for (auto part = relative.begin(); part != relative.end() && new_root.has_relative_path(); ++part) {
    new_root = new_root.parent_path();
  }
  if ((new_root / relative).lexically_normal().string() != probed->path) {
    game.scan_root.clear();
    game.relative.clear();
    return "";
  }
  game.scan_root = new_root.string();
  for (LibraryGame& other : library.games) {
    if (&other == &game || other.scan_root != old_root || other.relative.empty() || game_present(other)) continue;
    const auto moved = probe_game((new_root / other.relative).string());
    if (moved && moved->fingerprint == other.fingerprint) {
      other.path = moved->path;
      other.scan_root = game.scan_root;
    }
  }
  return "";
}

void record_play(LibraryGame& game, int64_t started, int64_t seconds) {
  game.last_played = started;
  if (seconds > 0) game.play_seconds += seconds;
}

}  // namespace orva
