// Turning the names the image gives (short names, backslashes, a folder code
// in the path flags) into paths below the resource folder or the data folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

struct FileSystem;

// Which base folder a name is resolved against.
enum class Base : uint8_t { Resource, Data };

// Resolves `name` with `flags` against the chosen base: the cleaned name
// (backslashes made '/') goes to fs.name_buffer and the path (base, the
// folder code's subfolder, the name, the extension) to fs.path_buffer; a
// later resolution overwrites both. A name or path longer than 1023 bytes is
// refused: both buffers are left empty and the result is false.
bool resolve_path(FileSystem& fs, std::string_view name, uint8_t flags, Base base);

// The base folder's path ("" until the folders are located).
const std::string& base_folder(const FileSystem& fs, Base base);

}  // namespace orva
