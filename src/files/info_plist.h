// Reading the game's information property list (XML or binary).
#pragma once

#include <optional>
#include <string>

namespace orva {

// The string value of `key` in the top-level dictionary of the property list
// file at `path`; nothing when the file is missing, unreadable, not a
// property list, or has no string under that key.
std::optional<std::string> read_info_string(const std::string& path, const char* key);

}  // namespace orva
