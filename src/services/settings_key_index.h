// A cache over the settings text: where each key's line lies in the current
// section, so that finding a key, or finding that it is missing, costs one
// lookup instead of a walk of the section. The text stays the only record
// (the index is read from it, and dropped whenever an edit it was not told
// of changes the text); the edits that touch one key's line tell the index
// what moved, so a run of puts into one section reads it once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/settings_text.h"

namespace orva {

struct SettingsKeyIndex {
  int32_t section = NO_POSITION;  // the section it describes
  uint64_t edits = 0;             // the text's edit count it was read at
  int32_t limit = 0;              // the section's end
  int32_t stop = 0;               // where the walk of its lines stops
  // Each key's first line: its ordinal in `starts`, and how many lines the
  // key has (only the first is ever found).
  struct Key {
    uint32_t line = 0;
    uint32_t count = 0;
  };
  std::unordered_map<std::string, Key> keys;
  std::vector<int32_t> starts;  // line positions by ordinal, ascending; -1: removed
};

// Whether lookups of `key` can use the index: a key with '=' or a line break
// byte in it may match across a line's first '=' or its end, so those are
// found by walking the section.
bool key_is_indexed(std::string_view key);

// find_key for an indexed key, reading the index first when it does not
// describe the text as it is.
int32_t find_indexed_key(SettingsText& s, std::string_view key);

// What an edit of the current section did, told after it is done. `edits`
// is the text's edit count before the edit, `key` the key whose line it
// edited (found by find_key just before), `line` that line's position.
struct KeyLineEdit {
  uint64_t edits = 0;
  std::string_view key;
  int32_t line = 0;
  int32_t moved = 0;  // bytes the text after the line moved by
  // The bytes written: a line break among them makes a new line the index
  // cannot know.
  std::string_view written;
};
// A new line for `key` at `line`, where the walk used to stop.
void index_line_added(SettingsText& s, const KeyLineEdit& edit);
// The key's line at `line` got longer or shorter; its key is unchanged.
void index_line_resized(SettingsText& s, const KeyLineEdit& edit);
// The key's line at `line` was removed (`moved` is minus its length).
void index_line_removed(SettingsText& s, const KeyLineEdit& edit);

}  // namespace orva
