/*
 * Turns a name the image uses into a host path: resolve_path fills the shared path buffer, and the
 * part below the base folder is then matched against what exists there. Reading tries the data
 * folder before the resource folder; writing stays in the data folder and creates missing folders.
 * Saving adds an atomic write and logs the reason when it fails.
 */
#include "files/file_lookup.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/atomic_write.h"
#include "files/file_failure_log.h"
#include "files/file_system.h"
#include "files/folder_index.h"
#include "files/host_paths.h"
#include "files/regular_file.h"

namespace orva {
namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view relative_part(const FileSystem& fs, Base base) {
  // The buffer must still hold a resolution for this same base: with the base /g/data/, the path
  // /g/data/a/b.txt leaves a/b.txt.
  return std::string_view(fs.path_buffer).substr(base_folder(fs, base).size());
}

}  // namespace

std::optional<std::string> find_in(FileSystem& fs, std::string_view name, uint8_t flags, Base base) {
  if (!resolve_path(fs, name, flags, base)) return std::nullopt;
  return find_existing(base_folder(fs, base), relative_part(fs, base));
}

std::optional<std::string> resolve_for_read(FileSystem& fs, std::string_view name, uint8_t flags) {
  for (Base base : {Base::Data, Base::Resource}) {
    auto path = find_in(fs, name, flags, base);
    // A folder in the data folder does not hide a resource file of the same name: the search goes
    // on.
    if (path && !is_folder(*path)) return path;
  }
  return std::nullopt;
}

FileStream open_for_read(FileSystem& fs, std::string_view name, uint8_t flags) {
  for (Base base : {Base::Data, Base::Resource}) {
    auto path = find_in(fs, name, flags, base);
    if (!path || is_folder(*path)) continue;
    // A data file that cannot be opened is passed over for the resource folder's copy, whereas
    // resolve_for_read would return its path.
    if (FileStream f = open_regular_stream(*path)) return f;
  }
  return {};
}

std::optional<std::string> resolve_for_write(FileSystem& fs, std::string_view name, uint8_t flags) {
  if (!resolve_path(fs, name, flags, Base::Data)) return std::nullopt;
  return path_for_writing(fs.folders.data_folder, relative_part(fs, Base::Data), true);
}

bool save_data_file(FileSystem& fs, std::string_view name, uint8_t flags, std::span<const uint8_t> bytes,
                    std::string_view what) {
  const std::string action = what.empty() ? "save" : "save " + std::string(what);
  const auto path = resolve_for_write(fs, name, flags);
  if (!path) {
    log_file_failure(action, fs.folders.data_folder + std::string(name),
                     "the name leaves the data folder or is too long");
    return false;
  }
  WriteResult written = write_file_atomically(*path, bytes);
  note_folder_entry_changed(*path);
  // A folder that is not there could not be made: report why, not that it
  // is missing.
  if (written.error == ENOENT) {
    // For /d/a/x.cfg this tries /d/a/ again just to learn the errno; 0 leaves ENOENT in place.
    if (const int error = make_missing_folders(path->substr(0, path->find_last_of('/') + 1))) written.error = error;
  }
  if (!written) log_file_failure(action, *path, written.reason());
  return static_cast<bool>(written);
}

}  // namespace orva
