/*
 * Works out a game's folders from the request, the environment and the property list.
 * locate_folders first makes the game path absolute and checks it, then picks the display name,
 * and last builds the data folder's path, which depends on that name. A failure is told through
 * `problem` and `error`; the folders may be partly or wholly filled in even then, so `problem` is
 * to be checked before they are used.
 */
#include "files/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/info_plist.h"
#include "files/path_limits.h"

namespace orva {
namespace {

constexpr const char* GAME_NAME_KEY = "ZRKGameName";
constexpr const char* WEB_ADDRESS_KEY = "ZRKWebAddress";
constexpr const char* MAKER_FOLDER = "Talvenor";

// Setting bit 0x20 turns an ASCII capital into its small letter ('P' 0x50 into 'p' 0x70), so
// ".APP" matches as well.
bool ends_with_app(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string tail = path.substr(path.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'a' && (tail[2] | 0x20) == 'p' && (tail[3] | 0x20) == 'p';
}

// Why `path` is not a folder to use ("No such file or directory"); empty
// when it is one.
std::string folder_problem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  return S_ISDIR(st.st_mode) ? std::string() : std::string("not a folder");
}

std::string last_component(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> user_data_base() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share";
  return std::nullopt;
}

}  // namespace

// Once the path is absolute only its text is worked on, so symbolic links are not resolved:
// "/games/x/../y/" gives "/games/y". The root keeps its one slash.
std::string absolute_folder(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string data_folder_component(const std::string& display_name) {
  std::string name = display_name;
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  // An empty name becomes "_" and ".." becomes "_..", while "a/b" has already become "a_b".
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

FolderLocation locate_folders(const FolderRequest& request) {
  FolderLocation out;
  Folders& f = out.folders;

  const std::string game = absolute_folder(request.game_path);
  if (const std::string problem = folder_problem(game); !problem.empty()) {
    out.problem = FolderProblem::GameFolder;
    out.error = request.game_path + ": " + problem;
    return out;
  }
  const bool bundle = ends_with_app(game);
  f.bundle_path = game;
  // The root already ends in a slash; adding another would make it "//".
  f.resource_folder = bundle ? game + "/Contents/Resources/" : (game == "/" ? "/" : game + "/");
  const std::string plist_path = bundle ? game + "/Contents/Info.plist" : game + "/Info.plist";

  if (request.display_name) {
    f.display_name = *request.display_name;
  } else if (auto plist_name = read_info_string(plist_path, GAME_NAME_KEY)) {
    f.display_name = *plist_name;
  } else {
    std::string name = last_component(game);
    // "Quest.app" has 9 bytes and keeps 5, "Quest". The matched ending holds no slash, so the last
    // component has the 4 bytes to cut.
    if (bundle) name.resize(name.size() - 4);
    f.display_name = name;
  }

  f.web_address = read_info_string(plist_path, WEB_ADDRESS_KEY).value_or("");

  std::optional<std::string> base;
  if (request.data_dir) {
    base = absolute_folder(*request.data_dir);
  } else {
    base = user_data_base();
  }
  if (!base) {
    out.problem = FolderProblem::DataFolder;
    out.error = "no folder for the game's data: neither XDG_DATA_HOME nor HOME is set";
    return out;
  }
  std::string data = *base;
  // An XDG_DATA_HOME value may end in a slash already, and so does a base of "/".
  if (data.empty() || data.back() != '/') data += '/';
  data += MAKER_FOLDER;
  data += '/';
  data += data_folder_component(f.display_name);
  data += '/';
  f.data_folder = data;

  // MAX_PATH_BYTES counts the ending 0 byte: a path of 1023 bytes passes, one of 1024 does not.
  if (f.bundle_path.size() >= MAX_PATH_BYTES || f.resource_folder.size() >= MAX_PATH_BYTES) {
    out.problem = FolderProblem::GameFolder;
    out.error = f.resource_folder + ": " + std::strerror(ENAMETOOLONG);
  } else if (f.data_folder.size() >= MAX_PATH_BYTES) {
    out.problem = FolderProblem::DataFolder;
    out.error = f.data_folder + ": " + std::strerror(ENAMETOOLONG);
  }
  return out;
}

}  // namespace orva
