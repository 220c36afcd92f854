#include "services/settings_key_index.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace orva {
namespace {

bool has_line_break(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return is_line_break(static_cast<uint8_t>(c)); });
}

bool describes(const SettingsText& s, const SettingsKeyIndex* index) {
  return index && index->section == s.current_section && index->edits == s.edits;
}

// Walks the current section as find_key does, noting each line whose text
// up to its first '=' (on the line) names a key.
std::shared_ptr<SettingsKeyIndex> read_index(const SettingsText& s) {
  auto index = std::make_shared<SettingsKeyIndex>();
  index->section = s.current_section;
  index->edits = s.edits;
  const int32_t limit = next_section(s, s.current_section);
  index->limit = limit;
  int32_t p = first_line(s, s.current_section);
  for (;;) {
    while (p < limit && (is_blank(s.at(p)) || s.at(p) == '\n' || s.at(p) == '\r')) ++p;
    if (p >= limit || s.at(p) == '[' || s.at(p) == 0) break;
    int32_t equals = p;
    while (equals < limit && !is_line_break(s.at(equals)) && s.at(equals) != '=') ++equals;
    if (equals < limit && s.at(equals) == '=') {
      const std::string key(reinterpret_cast<const char*>(s.text.get() + p), static_cast<size_t>(equals - p));
      auto [it, added] = index->keys.try_emplace(key, SettingsKeyIndex::Key{uint32_t(index->starts.size()), 0});
      ++it->second.count;
      if (added) index->starts.push_back(p);
    }
    p = skip_line(s, p, limit);
  }
  index->stop = p;
  return index;
}

// The index when it described the text before the edit `edit` and the edit
// leaves it something it can follow; otherwise the index is dropped.
SettingsKeyIndex* followed_index(SettingsText& s, const KeyLineEdit& edit) {
  SettingsKeyIndex* index = s.key_index.get();
  const bool follows = index && index->section == s.current_section && index->edits == edit.edits &&
                       key_is_indexed(edit.key) && !has_line_break(edit.written) &&
                       next_section(s, s.current_section) == index->limit + edit.moved;
  if (!follows) {
    s.key_index.reset();
    return nullptr;
  }
  return index;
}

void move_lines_after(SettingsKeyIndex& index, uint32_t line, int32_t moved) {
  if (moved == 0) return;
  for (size_t i = size_t{line} + 1; i < index.starts.size(); ++i) {
    if (index.starts[i] >= 0) index.starts[i] += moved;
  }
  index.limit += moved;
  index.stop += moved;
}

// The ordinal of the key's line when the index has it at `line`.
const SettingsKeyIndex::Key* key_at(const SettingsKeyIndex& index, const KeyLineEdit& edit) {
  const auto it = index.keys.find(std::string(edit.key));
  if (it == index.keys.end() || index.starts[it->second.line] != edit.line) return nullptr;
  return &it->second;
}

}  // namespace

bool key_is_indexed(std::string_view key) {
  return std::none_of(key.begin(), key.end(),
                      [](char c) { return c == '=' || is_line_break(static_cast<uint8_t>(c)); });
}

int32_t find_indexed_key(SettingsText& s, std::string_view key) {
  if (!describes(s, s.key_index.get())) {
    s.key_index.reset();
    try {
      s.key_index = read_index(s);
    } catch (const std::bad_alloc&) {
      return find_key_by_walk(s, key);
    }
  }
  const SettingsKeyIndex& index = *s.key_index;
  const auto it = index.keys.find(std::string(key));
  if (it == index.keys.end()) {
    s.cursor = index.stop;
    return 0;
  }
  const int32_t line = index.starts[it->second.line];
  s.cursor = line;
  return skip_line(s, line, index.limit) - line;
}

void index_line_added(SettingsText& s, const KeyLineEdit& edit) {
  SettingsKeyIndex* index = followed_index(s, edit);
  if (!index) return;
  try {
    const auto [it, added] =
        index->keys.try_emplace(std::string(edit.key), SettingsKeyIndex::Key{uint32_t(index->starts.size()), 1});
    if (!added) {  // the key was there after all: nothing to follow
      s.key_index.reset();
      return;
    }
    index->starts.push_back(edit.line);
  } catch (const std::bad_alloc&) {
    s.key_index.reset();
    return;
  }
  index->limit += edit.moved;
  index->stop += edit.moved;
  index->edits = s.edits;
}

void index_line_resized(SettingsText& s, const KeyLineEdit& edit) {
  SettingsKeyIndex* index = followed_index(s, edit);
  if (!index) return;
  const SettingsKeyIndex::Key* key = key_at(*index, edit);
  if (!key) {
    s.key_index.reset();
    return;
  }
  move_lines_after(*index, key->line, edit.moved);
  index->edits = s.edits;
}

void index_line_removed(SettingsText& s, const KeyLineEdit& edit) {
  SettingsKeyIndex* index = followed_index(s, edit);
  if (!index) return;
  const SettingsKeyIndex::Key* key = key_at(*index, edit);
  // With a second line for the key, that line is found next: the index
  // does not know where it is.
  if (!key || key->count != 1) {
    s.key_index.reset();
    return;
  }
  const uint32_t line = key->line;
  index->keys.erase(std::string(edit.key));
  index->starts[line] = -1;
  move_lines_after(*index, line, edit.moved);
  index->edits = s.edits;
}

}  // namespace orva
