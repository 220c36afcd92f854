// The names of a folder by their case-folded form, so that finding a name
// in another letter case, or finding that it is missing, costs one lookup
// instead of a read of the whole folder. Each folder's index is read once
// and kept true: by the runtime telling it of its own changes there, and by
// the folder's change time, which any other change moves (a folder whose
// time moved is read again).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The byte-wise smallest stored name in `folder` (a host path ending in '/')
// equal to `name` without regard to ASCII letter case ("." and ".." never),
// or nothing when there is none or the folder cannot be read.
std::optional<std::string> stored_name_in_folder(const std::string& folder, std::string_view name);

// What the index of `folder` says of `name` when the folder has one that is
// still true (the stored name: the same bytes when those are there, else as
// stored_name_in_folder), without reading the folder; nothing when it has
// none.
struct IndexedName {
  bool indexed = false;
  std::optional<std::string> stored;
};
IndexedName name_if_indexed(const std::string& folder, std::string_view name);

// Tells the index that the runtime created, replaced or removed the entry at
// host path `path`: the entry's folder keeps its index instead of being read
// again because of its own change.
void note_folder_entry_changed(const std::string& path);

}  // namespace orva
