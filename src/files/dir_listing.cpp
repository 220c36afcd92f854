/*
 * Lists the matches of a wildcard pattern in the data folder and then the resource folder as one
 * sequence. dir_find_first resolves the pattern against each base in turn, and list_folder takes
 * the result from fs.path_buffer, so it must run before the next resolve_path call. All matches
 * are gathered into fs.listing at once and then handed out by its read position, so a FileSystem
 * holds one search at a time.
 */
#include "files/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>

#include "files/file_system.h"
#include "files/host_paths.h"
#include "files/path_resolution.h"

namespace orva {
namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

struct FolderItem {
  std::string name;
  uint8_t attributes = 0;
};

// The visible items of a folder (no hidden names, no symbolic links that
// lead outside the base), sorted by name so that listings do not depend on
// the order the file system keeps.
std::vector<FolderItem> folder_items(const std::string& base, const std::string& relative_folder,
                                     const std::string& host_folder) {
  std::vector<FolderItem> items;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host_folder.c_str()), &::closedir);
  if (!dir) return items;
  // opendir fails on an empty path, so back() has a character to read here.
  const std::string folder = host_folder.back() == '/' ? host_folder : host_folder + "/";
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name(e->d_name);
    // The leading-dot test also drops the "." and ".." entries.
    if (name.empty() || name[0] == '.') continue;
    bool is_folder = e->d_type == DT_DIR;
    // Some file systems report no entry type, so an unknown one needs lstat to tell whether it is
    // a link.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      const bool link = e->d_type == DT_LNK || (::lstat((folder + name).c_str(), &st) == 0 && S_ISLNK(st.st_mode));
      if (link && !find_existing(base, relative_folder + "/" + name)) continue;
      // stat follows links, so a link to a folder is listed as a folder.
      is_folder = ::stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    items.push_back({name, is_folder ? ATTR_DIRECTORY : uint8_t{0}});
  }
  // The order is by byte value, so "A.TXT" comes before "a.txt" and is the spelling kept when both
  // match.
  std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
  return items;
}

// The names already listed, by their ASCII-lowered form: a name is listed
// once whatever its letter case, the first folder's spelling winning.
using ListedNames = std::unordered_set<std::string>;

std::string lowered(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = lower_ascii(c);
  return key;
}

// Appends the matching items of the folder that the last resolution names.
void list_folder(FileSystem& fs, Base base, EntrySource source, bool strip, ListedNames& listed) {
  const std::string& path = fs.path_buffer;
  const std::string& base_path = base_folder(fs, base);
  const size_t slash = path.find_last_of('/');
  const std::string folder_part = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.size() > MAX_PATTERN_LENGTH) return;
  // substr throws when its start lies past the end, so a folder part shorter than the base path is
  // turned away first.
  if (folder_part.size() < base_path.size()) return;
  const std::string relative_folder = folder_part.substr(base_path.size());

  const auto host_folder = find_existing(base_path, relative_folder);
  if (!host_folder) return;
  for (FolderItem& item : folder_items(base_path, relative_folder, *host_folder)) {
    if (!wildcard_match(item.name, pattern)) continue;
    // The pattern has already been matched against the full name. Cutting comes before the
    // duplicate check, so "save.bak" and "save.dat" give a single "save"; "a.tar.gz" loses only
    // its last part and becomes "a.tar".
    if (strip) {
      const size_t dot = item.name.find_last_of('.');
      if (dot != std::string::npos) item.name.resize(dot);
    }
    try {
      if (!listed.insert(lowered(item.name)).second) continue;
      fs.listing.entries.push_back({source, item.attributes, std::move(item.name)});
    } catch (const std::bad_alloc&) {
      // Running out of memory costs this one item, and the loop goes on with the rest.
      ++fs.listing.dropped;
    }
  }
}

// The pointer refers into the list's own storage, so it holds only until the listing is replaced
// or closed. At the end the position stays put and further calls keep giving null.
const DirEntry* take_next(DirList& list) {
  if (list.read_position >= list.entries.size()) return nullptr;
  return &list.entries[list.read_position++];
}

}  // namespace

// The part before the first '*' must match from the start of the name. After that only the latest
// '*' is retried, taking one more character at each mismatch. For "abab" and "*ab", the pattern
// runs out after the first "ab", the retry at 'b' fails, and the one at the second 'a' matches to
// the end.
bool wildcard_match(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  while (n < name.size() && (p >= pattern.size() || pattern[p] != '*')) {
    if (p >= pattern.size()) return false;
    if (pattern[p] != '?' && lower_ascii(pattern[p]) != lower_ascii(name[n])) return false;
    ++n;
    ++p;
  }
  size_t restart_pattern = 0, restart_name = 0;
  bool have_restart = false;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      ++p;
      if (p == pattern.size()) return true;
      restart_pattern = p;
      restart_name = n + 1;
      have_restart = true;
    } else if (p < pattern.size() && (pattern[p] == '?' || lower_ascii(pattern[p]) == lower_ascii(name[n]))) {
      ++n;
      ++p;
    } else {
      if (!have_restart) return false;
      p = restart_pattern;
      n = restart_name++;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Leftover stars match nothing, so "a*" accepts "a"; other leftovers fail, so "*.*" rejects a
  // name without a dot.
  return p == pattern.size();
}

const DirEntry* dir_find_first(FileSystem& fs, std::string_view pattern, uint8_t flags) {
  // Clearing first means that a pattern that resolves in neither base returns null instead of an
  // entry from the previous search.
  dir_find_close(fs);
  // Flags 1 to 127 strip extensions; 0 and values with bit 7 set keep them.
  const bool strip = static_cast<int8_t>(flags) > 0;
  // Shared by both passes, so a data folder item hides a resource item of the same name.
  ListedNames listed;
  if (resolve_path(fs, pattern, flags, Base::Data)) list_folder(fs, Base::Data, EntrySource::Data, strip, listed);
  if (resolve_path(fs, pattern, flags, Base::Resource)) {
    list_folder(fs, Base::Resource, EntrySource::Resource, strip, listed);
  }
  return take_next(fs.listing);
}

const DirEntry* dir_find_next(FileSystem& fs) { return take_next(fs.listing); }

void dir_find_close(FileSystem& fs) { fs.listing = DirList{}; }

}  // namespace orva
