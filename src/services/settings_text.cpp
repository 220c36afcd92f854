/*
 * Keeps the settings text as one byte buffer ending in a 0 byte and offers the walks and edits the
 * settings operations build on. Sections are reached by adding each header's stored length to its
 * position, and keys by going through the lines between one header and the next. Inserting and
 * deleting shift the current section and the cursor and raise the edit count, which makes a cached
 * key index stale. They leave the stored section lengths alone, so the caller must adjust these
 * with add_to_section_length.
 */
#include "services/settings_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "files/bounded_read.h"
#include "services/settings_key_index.h"

namespace orva {
namespace {

// The empty case is decided first because an empty view may hold a null pointer, which memcmp must
// not get. The caller checks that the bytes lie inside the section.
bool bytes_equal(const uint8_t* at, std::string_view bytes) {
  return bytes.empty() || std::memcmp(at, bytes.data(), bytes.size()) == 0;
}

int32_t clamp_to_text(const SettingsText& s, int32_t pos) { return pos > s.end() ? s.end() : pos; }

}  // namespace

// Swallows blank lines too: in "a=1\r\n\r\nb=2" a call at 0 returns 7, the position of b. A 0 byte
// ends the first loop but is not passed by the second, so a walk halts on it.
int32_t skip_line(const SettingsText& s, int32_t pos, int32_t limit) {
  const uint8_t* text = s.text.get();
  while (pos < limit && !is_line_break(text[pos])) ++pos;
  while (pos < limit && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
  return pos;
}

uint32_t settings_checksum(const uint8_t* section, uint32_t length) {
  uint32_t sum = 0;
  const uint32_t words = length / 4;
  for (uint32_t i = 0; i < words; ++i) {
    uint32_t w;
    std::memcpy(&w, section + 4 * i, 4);
    sum += w;
  }
  uint32_t tail = 0;
  for (uint32_t i = words * 4; i < length; ++i) {
    // The sign extension is part of the sum: tail bytes 01 FF give 0x100 | 0xFFFFFFFF =
    // 0xFFFFFFFF, losing the 01. Unsigned bytes would give 0x1FF and no longer match sums already
    // stored.
    const int32_t b = static_cast<int8_t>(section[i]);
    tail = (tail << 8) | static_cast<uint32_t>(b);
  }
  return sum + tail;
}

// The first digit picks the base: 17 is 17, 017 is 15 and 0x1F is 1 * 16 + 15 = 31. A sign is not
// accepted here. Looking one byte past a '0' digit stays inside the text, since the ending 0 byte
// still follows.
bool parse_number(const SettingsText& s, int32_t& pos, uint32_t& value) {
  value = 0;
  int32_t p = pos;
  const uint8_t first = s.at(p);
  if (first >= '1' && first <= '9') {
    while (s.at(p) >= '0' && s.at(p) <= '9') value = value * 10 + (s.at(p++) - '0');
  } else if (first == '0' && (s.at(p + 1) == 'x' || s.at(p + 1) == 'X')) {
    p += 2;
    for (;;) {
      const uint8_t c = s.at(p);
      uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else
        break;
      value = value * 16 + digit;
      ++p;
    }
  } else if (first == '0') {
    while (s.at(p) >= '0' && s.at(p) <= '7') value = value * 8 + (s.at(p++) - '0');
  } else {
    return false;
  }
  pos = p;
  return true;
}

bool text_insert(SettingsText& s, int32_t pos, int32_t n) {
  if (!s.has_text() || pos < 0 || pos > s.end() || n < 0) return false;
  const int64_t needed = int64_t{s.used} + n;
  // The file holds the text without its ending 0 byte.
  if (needed - 1 > static_cast<int64_t>(MAX_SETTINGS_FILE_BYTES)) return false;
  // A capacity of 4096 and n = 10 grow to 6154 (the fixed step wins); 8192 grows to 12288 (the
  // half wins). The old buffer is kept until the new one is filled, so a failed allocation changes
  // nothing.
  if (needed > s.capacity) {
    // Growing by half again keeps a run of edits from copying the text
    // once every few kilobytes.
    const int64_t grown = std::min<int64_t>(
        std::max<int64_t>(int64_t{s.capacity} + n + SETTINGS_GROWTH, int64_t{s.capacity} + s.capacity / 2),
        static_cast<int64_t>(MAX_SETTINGS_FILE_BYTES) + 1);
    std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[static_cast<size_t>(grown)]);
    if (!bigger) return false;
    std::memcpy(bigger.get(), s.text.get(), static_cast<size_t>(s.used));
    s.text = std::move(bigger);
    s.capacity = static_cast<int32_t>(grown);
  }
  std::memmove(s.text.get() + pos + n, s.text.get() + pos, static_cast<size_t>(s.used - pos));
  std::memset(s.text.get() + pos, ' ', static_cast<size_t>(n));
  // Strictly greater: a position equal to `pos` stays and now marks the start of the opened bytes.
  // NO_POSITION is below any valid `pos` and never moves.
  if (s.current_section > pos) s.current_section += n;
  if (s.cursor > pos) s.cursor += n;
  s.used += n;
  ++s.edits;
  return true;
}

void text_delete(SettingsText& s, int32_t pos, int32_t n) {
  if (!s.has_text() || pos < 0 || pos >= s.end() || n <= 0) return;
  const int32_t m = n < s.end() - pos ? n : s.end() - pos;
  std::memmove(s.text.get() + pos, s.text.get() + pos + m, static_cast<size_t>(s.used - pos - m));
  s.used -= m;
  ++s.edits;
  // After deleting 5 bytes at 10, a position of 15 becomes 10, while 12 lay inside the run and
  // keeps its number.
  if (s.current_section >= pos + m) s.current_section -= m;
  if (s.cursor >= pos + m) s.cursor -= m;
  // A position inside the removed run now lies on what followed it, and
  // never past the ending 0 byte.
  if (s.current_section != NO_POSITION) s.current_section = clamp_to_text(s, s.current_section);
  if (s.cursor != NO_POSITION) s.cursor = clamp_to_text(s, s.cursor);
}

bool is_section(const SettingsText& s, int32_t pos) {
  return s.has_text() && pos >= 0 && pos < s.end() && s.at(pos) == '[';
}

int32_t section_length(const SettingsText& s, int32_t pos) {
  const int32_t rest = s.end() - pos;
  // The length field takes offsets 1 to 4, so fewer than 5 remaining bytes cannot hold it.
  if (rest < SECTION_FLAGS_OFFSET) return rest;
  int32_t length;
  std::memcpy(&length, s.text.get() + pos + SECTION_LENGTH_OFFSET, 4);
  return (length < 1 || length > rest) ? rest : length;
}

void set_section_length(SettingsText& s, int32_t pos, int32_t length) {
  std::memcpy(s.text.get() + pos + SECTION_LENGTH_OFFSET, &length, 4);
}

void add_to_section_length(SettingsText& s, int32_t pos, int32_t delta) {
  int32_t length;
  // Uses the raw field, not section_length, whose clamped value would otherwise be stored as the
  // real one.
  std::memcpy(&length, s.text.get() + pos + SECTION_LENGTH_OFFSET, 4);
  set_section_length(s, pos, length + delta);
}

int32_t next_section(const SettingsText& s, int32_t pos) { return pos + section_length(s, pos); }

bool find_section(SettingsText& s, std::string_view name) {
  s.cursor = NO_POSITION;
  int32_t pos = 0;
  while (is_section(s, pos)) {
    s.current_section = pos;
    const int32_t limit = next_section(s, pos);
    // For a two-letter name in a section at 0 the bracket must be at 14; requiring it there keeps
    // a name from matching a longer one that starts with it.
    const int64_t bracket = int64_t{pos} + SECTION_NAME_OFFSET + static_cast<int64_t>(name.size());
    if (bracket < limit && bytes_equal(s.text.get() + pos + SECTION_NAME_OFFSET, name) &&
        s.at(static_cast<int32_t>(bracket)) == ']') {
      return true;
    }
    pos = limit;
  }
  // The end is no section header, so is_section rejects it until another section is selected.
  s.current_section = s.end();
  return false;
}

int32_t first_line(const SettingsText& s, int32_t pos) {
  const int32_t limit = next_section(s, pos);
  // Starts beyond the binary header field, whose bytes can look like line breaks: a length of 266
  // contains 0x0A.
  int32_t p = pos + SECTION_NAME_OFFSET + 1;
  if (p > limit) p = limit;
  return skip_line(s, p, limit);
}

int32_t find_key(SettingsText& s, std::string_view key) {
  return key_is_indexed(key) ? find_indexed_key(s, key) : find_key_by_walk(s, key);
}

// Needs a current section. In "  vol=7\n" the cursor lands on v and the result is 6, without the
// leading blanks. With duplicate keys the first line wins.
int32_t find_key_by_walk(SettingsText& s, std::string_view key) {
  const int32_t section = s.current_section;
  const int32_t limit = next_section(s, section);
  int32_t p = first_line(s, section);
  for (;;) {
    while (p < limit && (is_blank(s.at(p)) || s.at(p) == '\n' || s.at(p) == '\r')) ++p;
    if (p >= limit || s.at(p) == '[' || s.at(p) == 0) break;
    const int64_t equals = int64_t{p} + static_cast<int64_t>(key.size());
    if (equals < limit && bytes_equal(s.text.get() + p, key) && s.at(static_cast<int32_t>(equals)) == '=') {
      s.cursor = p;
      return skip_line(s, p, limit) - p;
    }
    p = skip_line(s, p, limit);
  }
  // On a miss the cursor marks where the walk stopped, which can be before the section's end if a
  // line starts with '[' or a 0 byte.
  s.cursor = p;
  return 0;
}

}  // namespace orva
