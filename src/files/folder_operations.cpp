/*
 * Turns a name into a host path in the data folder, makes or removes that one folder, and tells
 * the folder index only after the call succeeded, because the index looks at the disk to learn
 * what changed.
 */
#include "files/folder_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "files/file_lookup.h"
#include "files/file_system.h"
#include "files/folder_index.h"
#include "files/host_paths.h"

namespace orva {
namespace {

constexpr std::string_view COMMON_UI_NAME = "../COMMONUI";

// "../com" matches; "../COMMONUI/x" is longer than the constant and does not.
bool is_leading_part_of_common_ui(std::string_view name) {
  return name.size() <= COMMON_UI_NAME.size() && name_equal_nocase(name, COMMON_UI_NAME.substr(0, name.size()));
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int32_t folder_create(FileSystem& fs, std::string_view name) {
  const std::string& data = fs.folders.data_folder;
  std::optional<std::string> path;
  if (is_leading_part_of_common_ui(name)) {
    path = path_for_new_folder(data, "CommonUI");
  } else if (resolve_path(fs, name, 0, Base::Data)) {
    // The path buffer starts with the data folder, which path_for_new_folder adds itself, so that
    // part is cut off.
    path = path_for_new_folder(data, std::string_view(fs.path_buffer).substr(data.size()));
  }
  if (!path) return -1;
  if (::mkdir(path->c_str(), 0777) == 0) {
    note_folder_entry_changed(*path);
    return 0;
  }
  // An existing folder is success; an existing file of that name is not.
  return errno == EEXIST && is_folder(*path) ? 0 : -1;
}

void folder_remove(FileSystem& fs, std::string_view name) {
  if (const auto path = find_in(fs, name, 0, Base::Data); path && ::rmdir(path->c_str()) == 0) {
    note_folder_entry_changed(*path);
  }
}

}  // namespace orva
