// Finding the game's files by the names the image uses, for the file
// services and for every loader of the runtime (program image, fonts file,
// pictures, sounds, music). Reading looks in the data folder first, then in
// the resource folder; writing happens only in the data folder. Names are
// matched without regard to letter case and never reach outside their base
// folder (see host_paths.h). Each call resolves the name with resolve_path
// and so overwrites the shared path and name buffers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_stream.h"
#include "files/path_resolution.h"

namespace orva {

struct FileSystem;

// The host path of the existing file or folder `name` (with `flags`) names
// in one base folder.
std::optional<std::string> find_in(FileSystem& fs, std::string_view name, uint8_t flags, Base base);

// The host path of a readable file: the data folder's, else the resource
// folder's. Folders are not files: they are not found here.
std::optional<std::string> resolve_for_read(FileSystem& fs, std::string_view name, uint8_t flags);

// The same file opened for reading ("rb"), or an empty stream (also when it
// is no regular file: see regular_file.h).
FileStream open_for_read(FileSystem& fs, std::string_view name, uint8_t flags);

// The host path in the data folder where `name` is to be written, the
// missing folders on the way created; nothing when the name is refused.
std::optional<std::string> resolve_for_write(FileSystem& fs, std::string_view name, uint8_t flags);

// Writes `bytes` as the whole file `name` in the data folder, atomically
// (see atomic_write.h). False when the name is refused or the write fails;
// the old file is then untouched, and one line on standard error names what
// was saved (`what`, e.g. "the settings file"), the path and the reason.
bool save_data_file(FileSystem& fs, std::string_view name, uint8_t flags, std::span<const uint8_t> bytes,
                    std::string_view what = {});

}  // namespace orva
