// Listing folders by a wildcard pattern, one name per call: the first call
// takes a snapshot of the data folder's and then the resource folder's
// matching names (each name once, whatever its letter case), later calls
// hand out its entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

struct FileSystem;

inline constexpr uint8_t ATTR_DIRECTORY = 0x10;
inline constexpr size_t MAX_PATTERN_LENGTH = 255;

enum class EntrySource : uint8_t { Resource = 0, Data = 1 };

struct DirEntry {
  EntrySource source = EntrySource::Resource;
  uint8_t attributes = 0;
  std::string name;
};

struct DirList {
  std::vector<DirEntry> entries;  // in the order found
  size_t read_position = 0;       // the entry dir_find_next hands out
  // Names that found no room in memory while listing; each is reported to
  // the user as "kFF:N".
  uint32_t dropped = 0;
};

// '*' matches any run of bytes (none included), '?' exactly one byte; other
// bytes must be equal, ASCII letters compared without regard to case.
bool wildcard_match(std::string_view name, std::string_view pattern);

// Builds the listing for `pattern` with `flags` and returns its first entry,
// or nullptr when nothing matched. With flags 1..127 the names lose their
// extension (from their last '.').
const DirEntry* dir_find_first(FileSystem& fs, std::string_view pattern, uint8_t flags);
// The next entry, or nullptr once the listing is exhausted.
const DirEntry* dir_find_next(FileSystem& fs);
void dir_find_close(FileSystem& fs);

}  // namespace orva
