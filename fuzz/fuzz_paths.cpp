// Names from the image on their way to the disk: resolve_path with any
// flags against either base, the lookups that turn the result into a host
// path (over a small tree holding nested folders, names in other letter
// cases and a symbolic link that leads out of the base), and the wildcard
// match of directory listings, checked against a plain dynamic-programming
// matcher. No host path handed out may lie outside its base folder.
//
// Input: one byte of path flags and base, the name (up to the first 0 byte),
// then the wildcard pattern.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/dir_listing.h"
#include "files/file_system.h"
#include "files/host_paths.h"
#include "files/path_limits.h"
#include "files/path_resolution.h"
#include "fuzz_support.h"

using namespace orva;
namespace fs = std::filesystem;

namespace {

struct World {
  fuzz::ScratchFolder folder{"paths"};
  FileSystem files;
  fs::path resource_canonical, data_canonical;

  World() {
    const fs::path root = folder.root();
    for (const char* dir :
         {"resource/UI", "resource/CommonUI", "resource/Sub/Deep", "resource/Music", "data/Saves", "outside"}) {
      fs::create_directories(root / dir);
    }
    for (const char* file :
         {"resource/UI/Button.bmp", "resource/CommonUI/frame.bmp", "resource/Sub/Deep/f.txt", "resource/main.zb",
          "resource/Music/Tune.MID", "data/Saves/slot1.sav", "data/settings.ini", "outside/secret.txt"}) {
      std::ofstream(root / file) << "x";
    }
    fs::create_directory_symlink(root / "outside", root / "resource/out");
    fs::create_directory_symlink(root / "outside", root / "data/Out");
    files.folders.resource_folder = folder.resource();
    files.folders.data_folder = folder.data();
    resource_canonical = fs::canonical(root / "resource");
    data_canonical = fs::canonical(root / "data");
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool reference_match(std::string_view name, std::string_view pattern) {
  // row[j]: pattern[0..i) matches name[0..j)
  std::vector<char> row(name.size() + 1, 0), next(name.size() + 1, 0);
  row[0] = 1;
  for (char pc : pattern) {
    next.assign(name.size() + 1, 0);
    if (pc == '*') {
      char any = 0;
      for (size_t j = 0; j <= name.size(); ++j) next[j] = any = static_cast<char>(any | row[j]);
    } else {
      for (size_t j = 1; j <= name.size(); ++j) {
        next[j] = row[j - 1] && (pc == '?' || lower(pc) == lower(name[j - 1]));
      }
    }
    row.swap(next);
  }
  return row[name.size()];
}

bool inside(const fs::path& canonical_base, const std::string& host_path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(host_path, ec);
  if (ec) return true;  // cannot be followed: nothing reached through it
  const std::string base = canonical_base.string() + "/";
  const std::string s = p.string() + "/";
  return s.compare(0, base.size(), base) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& w = world();
  const uint8_t flags = data[0] & 0xCF;  // bits 4 and 5 mean nothing
  const Base base = (data[0] & 0x10) ? Base::Data : Base::Resource;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t zero = rest.find('\0');
  const std::string_view name = rest.substr(0, zero);
  const std::string_view pattern = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);

  const bool resolved = resolve_path(w.files, name, flags, base);
  if (!resolved) {
    if (!w.files.path_buffer.empty() || !w.files.name_buffer.empty()) __builtin_trap();
  } else {
    const std::string& folder = base_folder(w.files, base);
    if (w.files.path_buffer.size() > MAX_NAME_LENGTH) __builtin_trap();
    if (w.files.path_buffer.compare(0, folder.size(), folder) != 0) __builtin_trap();
    if (w.files.name_buffer.find('\\') != std::string::npos) __builtin_trap();
  }

  const fs::path& canonical = base == Base::Data ? w.data_canonical : w.resource_canonical;
  const std::string& base_path = base_folder(w.files, base);
  if (const auto found = find_existing(base_path, name); found && !inside(canonical, *found)) __builtin_trap();
  if (const auto target = path_for_writing(base_path, name, false); target && !inside(canonical, *target)) {
    __builtin_trap();
  }

  if (pattern.size() <= 4 * MAX_PATTERN_LENGTH && name.size() <= 4 * MAX_PATTERN_LENGTH) {
    if (wildcard_match(name, pattern) != reference_match(name, pattern)) __builtin_trap();
  }
  return 0;
}
