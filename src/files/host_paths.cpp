/*
 * Walks a relative path component by component below a base folder and yields the host path in the
 * letter case stored on disk. The three path functions share their steps: components_of cleans the
 * path, folder_of and real_path fix the base, lookup_entry finds each stored name, and lies_inside
 * checks where links lead. They differ in what a missing component means: no result, a path
 * completed with the given names, or, for a new folder, acceptance in the last place alone.
 */
#include "files/host_paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "files/folder_index.h"

namespace orva {
namespace {

constexpr std::string_view COMMON_UI_ALIAS = "commonui";
constexpr const char* COMMON_UI_FOLDER = "CommonUI";

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The components of `relative` with "", "." and ".." worked out; nothing when
// a ".." would climb above the base.
std::optional<std::vector<std::string>> components_of(std::string_view relative) {
  std::vector<std::string> raw;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (!part.empty() && part != ".") raw.emplace_back(part);
    start = end + 1;
  }
  // Done before ".." is worked out, which would otherwise refuse the path as climbing above the
  // base: "../commonui/x" becomes "CommonUI/x".
  if (raw.size() >= 2 && raw[0] == ".." && name_equal_nocase(raw[1], COMMON_UI_ALIAS)) {
    raw.erase(raw.begin());
    raw[0] = COMMON_UI_FOLDER;
  }
  std::vector<std::string> parts;
  // "a/b/../c" ends as a, c; in "a/../../b" the second ".." finds nothing to take back.
  for (std::string& part : raw) {
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else {
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

std::string folder_of(const std::string& base) {
  if (base.empty()) return "./";
  return base.back() == '/' ? base : base + "/";
}

std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> r(::realpath(path.c_str(), nullptr), &std::free);
  if (!r) return std::nullopt;
  return std::string(r.get());
}

bool lies_inside(const std::string& real_base, const std::string& host_path) {
  const auto real = real_path(host_path);
  if (!real) return false;
  if (real_base == "/") return true;
  // The byte after the base must be a slash, or "/data/game2" would pass for a path inside
  // "/data/game".
  return *real == real_base || (real->size() > real_base.size() && real->compare(0, real_base.size(), real_base) == 0 &&
                                (*real)[real_base.size()] == '/');
}

// The stored name of the entry `name` in `folder` (which ends in '/').
std::optional<std::string> lookup_entry(const std::string& folder, const std::string& name) {
  // A current index settles the matter, absence included. Without one the exact name costs a
  // single lstat, and a listing is asked for only when that fails.
  if (IndexedName known = name_if_indexed(folder, name); known.indexed) return known.stored;
  struct stat st {};
  if (::lstat((folder + name).c_str(), &st) == 0) return name;
  return stored_name_in_folder(folder, name);
}

// Creates `folder` and its missing parents; failures show later.
void create_folder_chain(const std::string& folder) {
  // For "/a/b/" this tries "/a", "/a/b" and "/a/b/"; mkdir just fails for a folder already there.
  // Starting at 1 skips the leading slash.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i != folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0777) == 0) note_folder_entry_changed(part);
  }
}

}  // namespace

bool name_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

std::optional<std::string> find_existing(const std::string& base, std::string_view relative) {
  const auto parts = components_of(relative);
  if (!parts) return std::nullopt;
  const std::string folder = folder_of(base);
  const auto real_base = real_path(folder);
  if (!real_base) return std::nullopt;
  std::string host = folder;
  for (size_t i = 0; i < parts->size(); ++i) {
    const auto entry = lookup_entry(host, (*parts)[i]);
    if (!entry) return std::nullopt;
    host += *entry;
    if (i + 1 < parts->size()) host += '/';
  }
  // One check at the end is enough, since real_path resolves the links of all components and
  // nothing is created on the way.
  if (!lies_inside(*real_base, host)) return std::nullopt;
  return host;
}

std::optional<std::string> path_for_writing(const std::string& base, std::string_view relative, bool create_folders) {
  const auto parts = components_of(relative);
  if (!parts) return std::nullopt;
  const std::string folder = folder_of(base);
  if (create_folders) create_folder_chain(folder);
  // Comes after the creation, as real_path fails for a base that does not exist.
  const auto real_base = real_path(folder);

  std::string host = folder;
  // Turns false at the first missing component and stays so: there is nothing to look up below a
  // folder that was not there.
  bool existing = real_base.has_value();
  for (size_t i = 0; i < parts->size(); ++i) {
    const bool last = i + 1 == parts->size();
    std::string name = (*parts)[i];
    if (existing) {
      if (auto entry = lookup_entry(host, name)) {
        name = *entry;
        // Checked before going deeper, so that no mkdir below follows a link out of the base.
        if (!lies_inside(*real_base, host + name)) return std::nullopt;
      } else {
        existing = false;
      }
    }
    host += name;
    if (!last) {
      if (!existing && create_folders && ::mkdir(host.c_str(), 0777) == 0) note_folder_entry_changed(host);
      host += '/';
    }
  }
  return host;
}

std::optional<std::string> path_for_new_folder(const std::string& base, std::string_view relative) {
  const auto parts = components_of(relative);
  if (!parts) return std::nullopt;
  const std::string folder = folder_of(base);
  create_folder_chain(folder);
  const auto real_base = real_path(folder);
  if (!real_base) return std::nullopt;
  std::string host = folder;
  for (size_t i = 0; i < parts->size(); ++i) {
    const bool last = i + 1 == parts->size();
    std::string name = (*parts)[i];
    // The last component may exist: its stored path is returned, and folder_create then sorts out
    // mkdir's EEXIST.
    if (auto entry = lookup_entry(host, name)) {
      name = *entry;
      if (!lies_inside(*real_base, host + name)) return std::nullopt;
    } else if (!last) {
      return std::nullopt;  // the new folder's parent must exist
    }
    host += name;
    if (!last) host += '/';
  }
  return host;
}

}  // namespace orva
