// The settings sub-services that select, read and edit the text in memory.
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "services/settings_key_index.h"
#include "services/settings_operations.h"

namespace orva {
namespace {

bool usable_section(const SettingsText& s) { return is_section(s, s.current_section); }

bool has_cursor(const SettingsText& s) { return s.has_text() && s.cursor != NO_POSITION; }

void write_bytes(SettingsText& s, int32_t pos, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(s.text.get() + pos, bytes.data(), bytes.size());
}

void empty_destination(std::span<uint8_t> dest) {
  if (!dest.empty()) dest[0] = 0;
}

int32_t skip_blanks(const SettingsText& s, int32_t pos) {
  while (is_blank(s.at(pos))) ++pos;
  return pos;
}

bool is_cr_or_lf(uint8_t c) { return c == '\n' || c == '\r'; }

// Copies the bytes of a line or quoted string from `pos`: a backslash gives
// the byte after it (a backslash before the ending 0 byte stops the copy on
// the backslash); the copy stops before a byte `stop` accepts or when the
// destination holds size - 1 bytes. Returns the count; `pos` ends where the
// copy stopped.
template <typename Stop>
int32_t copy_escaped(const SettingsText& s, int32_t& pos, std::span<uint8_t> dest, Stop stop) {
  int32_t copied = 0;
  const size_t room = dest.empty() ? 0 : dest.size() - 1;
  while (static_cast<size_t>(copied) < room) {
    uint8_t c = s.at(pos);
    if (stop(c)) break;
    if (c == '\\') {
      if (s.at(pos + 1) == 0) break;
      c = s.at(pos + 1);
      pos += 2;
    } else {
      ++pos;
    }
    dest[copied++] = c;
  }
  if (!dest.empty()) dest[copied] = 0;
  return copied;
}

// Whether a new line placed at `pos` (the end of the current section) needs
// a line break before it: a section edited by hand may end without one, and
// the new line must not join the last line (or the header line).
bool needs_line_break_before(const SettingsText& s, int32_t pos) { return pos > 0 && !is_cr_or_lf(s.at(pos - 1)); }

// Places the new line key, '=', `rest`, line feed at the end of the current
// section (the cursor, after a failed find_key). Returns the position after
// the line, or NO_POSITION when the text cannot grow (nothing changed).
int32_t append_line(SettingsText& s, std::string_view key, std::string_view rest) {
  int32_t pos = s.cursor;
  const uint64_t edits = s.edits;
  const bool line_break = needs_line_break_before(s, pos);
  const int64_t size = (line_break ? 1 : 0) + static_cast<int64_t>(key.size()) + 2 + static_cast<int64_t>(rest.size());
  if (size > INT32_MAX || !text_insert(s, pos, static_cast<int32_t>(size))) return NO_POSITION;
  if (line_break) s.text[pos++] = '\n';
  const int32_t line = pos;
  write_bytes(s, pos, key);
  pos += static_cast<int32_t>(key.size());
  s.text[pos++] = '=';
  write_bytes(s, pos, rest);
  pos += static_cast<int32_t>(rest.size());
  s.text[pos++] = '\n';
  add_to_section_length(s, s.current_section, static_cast<int32_t>(size));
  index_line_added(s, {edits, key, line, static_cast<int32_t>(size), rest});
  return pos;
}

// Appends `item` to the key's line, or adds the line "key=item".
int32_t add_item(SettingsText& s, std::string_view key, std::string_view item) {
  if (!s.has_text() || !usable_section(s)) return 0;
  const int32_t line = find_key(s, key);
  if (line == 0) {
    // The item starts with its space: "key=" + " 5".
    if (append_line(s, key, item) == NO_POSITION) return 0;
    s.cursor = NO_POSITION;
    return 1;
  }
  // The item takes the place of the last byte of the line's run of line
  // breaks and is followed by one line feed, so every other byte of the
  // line stays as it was. A line without any line break (the end of a
  // section edited by hand) would lose its last byte that way: there the
  // item and a line feed go after it.
  const int32_t line_start = s.cursor;
  const uint64_t edits = s.edits;
  const int32_t line_end = s.cursor + line;
  const bool ends_in_break = is_cr_or_lf(s.at(line_end - 1));
  const int32_t at = ends_in_break ? line_end - 1 : line_end;
  const int64_t size = static_cast<int64_t>(item.size()) + (ends_in_break ? 0 : 1);
  if (size > INT32_MAX || !text_insert(s, line_end, static_cast<int32_t>(size))) return 0;
  write_bytes(s, at, item);
  s.text[at + static_cast<int32_t>(item.size())] = '\n';
  add_to_section_length(s, s.current_section, static_cast<int32_t>(size));
  index_line_resized(s, {edits, key, line_start, static_cast<int32_t>(size), item});
  s.cursor = NO_POSITION;
  return 1;
}

}  // namespace

int32_t settings_select(SettingsText& s, std::string_view name) {
  if (!s.has_text()) return 0;
  return find_section(s, name) ? 1 : 0;
}

int32_t settings_find_key(SettingsText& s, std::string_view key) {
  if (!s.has_text() || !usable_section(s)) return 0;
  if (find_key(s, key) == 0) return 0;
  s.cursor += static_cast<int32_t>(key.size()) + 1;
  return 1;
}

SettingsNumber settings_read_int(SettingsText& s) {
  SettingsNumber out;
  if (!has_cursor(s)) return out;
  int32_t pos = skip_blanks(s, s.cursor);
  const bool negative = s.at(pos) == '-';
  if (negative) ++pos;
  uint32_t value = 0;
  if (parse_number(s, pos, value)) out.status = 1;
  s.cursor = pos;
  out.stored = true;
  out.value = negative ? 0u - value : value;
  return out;
}

int32_t settings_read_string(SettingsText& s, std::span<uint8_t> dest) {
  if (!has_cursor(s)) {
    empty_destination(dest);
    return 0;
  }
  int32_t pos = skip_blanks(s, s.cursor);
  s.cursor = pos;
  if (s.at(pos) != '"') {
    empty_destination(dest);
    return 0;
  }
  ++pos;
  const int32_t copied = copy_escaped(s, pos, dest, [](uint8_t c) { return c < 0x20 || c == '"'; });
  int32_t status = -1;
  if (s.at(pos) == '"') {
    ++pos;
    status = copied;
  }
  s.cursor = pos;
  return status;
}

int32_t settings_add_section(SettingsText& s, std::string_view name) {
  if (!s.has_text()) return 0;
  if (find_section(s, name)) return 1;
  const int32_t pos = s.current_section;  // the ending 0 byte
  const int64_t size = static_cast<int64_t>(name.size()) + 14;
  if (size > INT32_MAX || !text_insert(s, pos, static_cast<int32_t>(size))) return 0;
  s.text[pos] = '[';
  std::memset(s.text.get() + pos + SECTION_LENGTH_OFFSET, 0, SECTION_FIELD_BYTES);
  s.text[pos + SECTION_EQUALS_OFFSET] = '=';
  write_bytes(s, pos + SECTION_NAME_OFFSET, name);
  s.text[pos + SECTION_NAME_OFFSET + static_cast<int32_t>(name.size())] = ']';
  s.text[pos + SECTION_NAME_OFFSET + static_cast<int32_t>(name.size()) + 1] = '\n';
  set_section_length(s, pos, static_cast<int32_t>(size));
  s.current_section = pos;
  s.cursor = NO_POSITION;
  return 1;
}

int32_t settings_put_text(SettingsText& s, std::string_view key, std::string_view value) {
  if (!s.has_text() || !usable_section(s)) return 0;
  const int64_t wanted = static_cast<int64_t>(key.size()) + static_cast<int64_t>(value.size()) + 2;
  if (wanted > INT32_MAX) return 0;
  const int32_t size = static_cast<int32_t>(wanted);
  const int32_t old = find_key(s, key);
  if (old == 0) {
    const int32_t after = append_line(s, key, value);
    if (after == NO_POSITION) return 0;
    s.cursor = after;
    return 1;
  }
  const uint64_t edits = s.edits;
  const int32_t line = s.cursor;
  if (size > old) {
    if (!text_insert(s, s.cursor, size - old)) return 0;
  } else if (size < old) {
    text_delete(s, s.cursor, old - size);
  }
  add_to_section_length(s, s.current_section, size - old);
  int32_t pos = s.cursor;
  write_bytes(s, pos, key);
  pos += static_cast<int32_t>(key.size());
  s.text[pos++] = '=';
  write_bytes(s, pos, value);
  pos += static_cast<int32_t>(value.size());
  s.text[pos++] = '\n';
  s.cursor = pos;
  index_line_resized(s, {edits, key, line, size - old, value});
  return 1;
}

void settings_delete_section(SettingsText& s) {
  if (!s.has_text() || !usable_section(s)) return;
  text_delete(s, s.current_section, section_length(s, s.current_section));
  s.current_section = 0;
  s.cursor = NO_POSITION;
}

int32_t settings_delete_key(SettingsText& s, std::string_view key) {
  if (!s.has_text() || !usable_section(s)) return 0;
  const int32_t line = find_key(s, key);
  if (line == 0) return 0;
  const uint64_t edits = s.edits;
  text_delete(s, s.cursor, line);
  add_to_section_length(s, s.current_section, -line);
  index_line_removed(s, {edits, key, s.cursor, -line, {}});
  return 1;
}

int32_t settings_next_section(SettingsText& s, std::span<uint8_t> dest) {
  if (!s.has_text() || !usable_section(s)) {
    empty_destination(dest);
    return 0;
  }
  s.current_section = next_section(s, s.current_section);
  s.cursor = NO_POSITION;
  if (!is_section(s, s.current_section)) {
    s.current_section = NO_POSITION;
    empty_destination(dest);
    return 0;
  }
  const int32_t limit = next_section(s, s.current_section);
  int32_t pos = s.current_section + SECTION_NAME_OFFSET;
  int32_t copied = 0;
  const size_t room = dest.empty() ? 0 : dest.size() - 1;
  while (pos < limit && s.at(pos) != ']' && static_cast<size_t>(copied) < room) {
    dest[copied++] = s.at(pos++);
  }
  if (!dest.empty()) dest[copied] = 0;
  return pos < limit && s.at(pos) == ']' ? copied : -1;
}

void settings_clear(SettingsText& s) {
  if (!s.has_text()) return;
  s.used = 1;
  s.text[0] = 0;
  ++s.edits;
  s.current_section = NO_POSITION;
  s.cursor = NO_POSITION;
}

int32_t settings_at_line_end(SettingsText& s) {
  if (!has_cursor(s)) return 1;
  s.cursor = skip_blanks(s, s.cursor);
  return is_line_break(s.at(s.cursor)) ? 1 : 0;
}

int32_t settings_section_failed(const SettingsText& s) {
  if (!s.has_text() || !usable_section(s)) return 0;
  return s.at(s.current_section + SECTION_FLAGS_OFFSET) & SECTION_FAILED;
}

int32_t settings_add_int(SettingsText& s, std::string_view key, uint32_t value, int32_t format) {
  char item[16];
  if (format == SETTINGS_FORMAT_OCTAL) {
    std::snprintf(item, sizeof item, " 0%o", value);
  } else if (format == SETTINGS_FORMAT_HEX) {
    std::snprintf(item, sizeof item, " 0x%8.8X", value);
  } else {
    std::snprintf(item, sizeof item, " %u", value);
  }
  return add_item(s, key, item);
}

int32_t settings_add_string(SettingsText& s, std::string_view key, std::string_view value) {
  std::string item = " \"";
  for (char c : value) {
    if (c == '\\' || c == '"') item += '\\';
    item += c;
  }
  item += '"';
  return add_item(s, key, item);
}

int32_t settings_read_line(SettingsText& s, std::span<uint8_t> dest) {
  if (!s.has_text() || !usable_section(s)) {
    empty_destination(dest);
    return 0;
  }
  if (s.cursor == NO_POSITION) {
    const int32_t first = first_line(s, s.current_section);
    if (first >= next_section(s, s.current_section) || s.at(first) == '[' || s.at(first) == 0) {
      s.current_section = NO_POSITION;
      return 0;
    }
    s.cursor = first;
  }
  int32_t pos = s.cursor;
  const int32_t copied = copy_escaped(s, pos, dest, is_line_break);
  const int32_t status = is_cr_or_lf(s.at(pos)) ? copied : -1;
  while (!is_line_break(s.at(pos))) ++pos;
  while (is_cr_or_lf(s.at(pos))) ++pos;
  if (s.at(pos) == '[' || s.at(pos) == 0) {
    s.current_section = NO_POSITION;
    s.cursor = NO_POSITION;
  } else {
    s.cursor = pos;
  }
  return status;
}

}  // namespace orva
