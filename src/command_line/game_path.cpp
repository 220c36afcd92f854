/*
 * Reduces a path to a game's main.zb to the folder or bundle around it. Folders and paths that
 * stat cannot find go through unchanged, and another kind of file gives an error text.
 */
#include "command_line/game_path.h"

#include <sys/stat.h>

#include <filesystem>

namespace orva {

namespace {

constexpr const char* IMAGE_NAME = "main.zb";

bool same_ignoring_ascii_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool ends_with_ignoring_ascii_case(const std::string& text, const std::string& tail) {
  // The size test comes first, as the subtraction would wrap for a text shorter than the tail.
  return text.size() >= tail.size() && same_ignoring_ascii_case(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

GameArgument game_folder_from_argument(const std::string& game) {
  struct stat st {};
  if (::stat(game.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {game, {}};

  const std::filesystem::path path(game);
  if (!same_ignoring_ascii_case(path.filename().string(), IMAGE_NAME)) {
    return {game, game + " is not a game: give the game's folder, its .app bundle or the main.zb inside either"};
  }
  std::filesystem::path folder = path.parent_path();
  // A bare "main.zb" has no parent path, which means the current folder.
  if (folder.empty()) folder = ".";
  // NAME.app/Contents/Resources/main.zb: the bundle, whose Info.plist is in
  // Contents/.
  const std::filesystem::path contents = folder.parent_path();
  // "Foo.app/Contents/Resources/main.zb" gives "Foo.app"; if one part does not match, the file's
  // own folder is used.
  if (folder.filename() == "Resources" && contents.filename() == "Contents" &&
      ends_with_ignoring_ascii_case(contents.parent_path().filename().string(), ".app")) {
    return {contents.parent_path().string(), {}};
  }
  return {folder.string(), {}};
}

}  // namespace orva
