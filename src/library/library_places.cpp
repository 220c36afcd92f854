#include "library/library_places.h"

#include <cstdlib>

namespace orva {

namespace {

// $VARIABLE when it is absolute (relative values are ignored), else
// $HOME/FALLBACK; then "/orva".
std::string orva_folder(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/orva";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/" + fallback + "/orva";
  return "";
}

}  // namespace

std::string library_file_path() {
  const std::string folder = orva_folder("XDG_DATA_HOME", ".local/share");
  return folder.empty() ? "" : folder + "/library";
}

std::string library_cache_folder() {
  const std::string folder = orva_folder("XDG_CACHE_HOME", ".cache");
  return folder.empty() ? "" : folder + "/";
}

}  // namespace orva
