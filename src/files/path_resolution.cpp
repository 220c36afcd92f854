/*
 * Builds a path as text from the base, a table row picked by the folder code, and the name,
 * without consulting the disk.
 */
#include "files/path_resolution.h"

#include "files/file_system.h"
#include "files/path_limits.h"

namespace orva {
namespace {

struct FolderCodeRule {
  const char* subfolder;
  const char* extension;  // nullptr: none; "picture": .bmp or .jpg
};

// Compared by address, not by text, so picture rows must use this very constant.
constexpr const char* PICTURE = "picture";

constexpr FolderCodeRule FOLDER_CODES[FIRST_BASE_ONLY_CODE] = {
    {"", nullptr},           // 0: the name as it is
    {"UI/", PICTURE},        // 1
    {"IMAGES/", PICTURE},    // 2
    {"Backgnds/", PICTURE},  // 3
    {"Music/", ".mid"},      // 4
    {"", ".wav"},            // 5
    {"", PICTURE},           // 6
    {"CommonUI/", PICTURE},  // 7
};

}  // namespace

const std::string& base_folder(const FileSystem& fs, Base base) {
  return base == Base::Data ? fs.folders.data_folder : fs.folders.resource_folder;
}

bool resolve_path(FileSystem& fs, std::string_view name, uint8_t flags, Base base) {
  fs.name_buffer.clear();
  fs.path_buffer.clear();
  if (name.size() > MAX_NAME_LENGTH) return false;

  std::string cleaned(name);
  for (char& c : cleaned) {
    if (c == '\\') c = '/';
  }

  std::string path = base_folder(fs, base);
  const uint8_t code = flags & FOLDER_CODE_MASK;
  // Codes 8 to 15 skip this, leaving the base folder alone as the path. With flags 0x42, the name
  // "pic" gives code 2 and the JPEG bit, hence "IMAGES/pic.jpg" below the base.
  if (code < FIRST_BASE_ONLY_CODE) {
    const FolderCodeRule& rule = FOLDER_CODES[code];
    path += rule.subfolder;
    path += cleaned;
    if (code != 0 && !(flags & PATH_NO_EXTENSION) && rule.extension) {
      if (rule.extension == PICTURE) {
        path += (flags & PATH_JPEG) ? ".jpg" : ".bmp";
      } else {
        path += rule.extension;
      }
    }
  }
  // Measured again here because a name that fits may still give too long a path.
  if (path.size() > MAX_NAME_LENGTH) return false;

  fs.name_buffer = std::move(cleaned);
  fs.path_buffer = std::move(path);
  return true;
}

}  // namespace orva
