// From a resolved path to the file on disk. Names are matched without regard
// to ASCII letter case: each component is looked up in its folder, an exact
// match first, then a case-insensitive one (the byte-wise smallest name when
// several differ only in case). Every result stays inside its base folder: a
// ".." that would climb above the base, or a symbolic link leading outside
// it, makes the path unusable. "../COMMONUI" at the start stands for the
// base's "CommonUI" folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The host path of the existing file or folder that `relative` names below
// `base`, or nothing when it does not exist or lies outside the base.
std::optional<std::string> find_existing(const std::string& base, std::string_view relative);

// The host path where `relative` below `base` is to be written: existing
// components keep their stored case, missing ones the case given. With
// `create_folders`, the folders missing on the way (the base's own included)
// are created, outermost first, down to the last component's parent; a
// failed creation is not reported here (the open that follows fails).
// Nothing when the path would lie outside the base.
std::optional<std::string> path_for_writing(const std::string& base, std::string_view relative, bool create_folders);

// The same for a folder that is itself to be created: the base and its own
// parents are created when missing, the folders between the base and the new
// folder's parent are not (the parent must exist).
std::optional<std::string> path_for_new_folder(const std::string& base, std::string_view relative);

// ASCII case-insensitive equality of two names.
bool name_equal_nocase(std::string_view a, std::string_view b);

}  // namespace orva
