// The settings text held in memory: named sections of key=value lines, each
// section headed by its length and flags (in memory) or its checksum (in the
// file). One instance lives in the runtime, with a current section and a
// cursor that the settings services move.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace orva {

inline constexpr int32_t SETTINGS_GROWTH = 2048;
inline constexpr int32_t NO_POSITION = -1;

// Header line of a section: '[', length (i32) or checksum text, flags, '=',
// the name, ']'.
inline constexpr int32_t SECTION_LENGTH_OFFSET = 1;
inline constexpr int32_t SECTION_FLAGS_OFFSET = 5;
inline constexpr int32_t SECTION_FIELD_BYTES = 10;  // offsets 1..10
inline constexpr int32_t SECTION_EQUALS_OFFSET = 11;
inline constexpr int32_t SECTION_NAME_OFFSET = 12;
inline constexpr uint8_t SECTION_FAILED = 0x01;  // flag: checksum failed at load

struct SettingsKeyIndex;

struct SettingsText {
  std::unique_ptr<uint8_t[]> text;  // absent, or `used` bytes ending in a 0 byte
  int32_t used = 0;
  int32_t capacity = 0;
  int32_t current_section = NO_POSITION;
  int32_t cursor = NO_POSITION;
  // Counts the changes of the text's layout (bytes opened or removed, the
  // text cleared or replaced): a cache read from the text is true while the
  // count it was read at is.
  uint64_t edits = 0;
  // Where the current section's keys lie (settings_key_index.h); a cache.
  std::shared_ptr<SettingsKeyIndex> key_index;

  bool has_text() const { return text != nullptr; }
  // The position of the ending 0 byte.
  int32_t end() const { return used - 1; }
  uint8_t at(int32_t pos) const { return text[pos]; }
};

// Blank set, line-break set (the 0 byte included).
inline bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }
inline bool is_line_break(uint8_t c) { return c == 0 || c == '\n' || c == '\r'; }

// 32-bit sum of the section's little-endian words, plus the tail bytes
// folded in as sign-extended values.
uint32_t settings_checksum(const uint8_t* section, uint32_t length);

// A number at `pos` (decimal, 0x hexadecimal, 0 octal), wrapping in 32
// bits; `pos` moves past its digits. Nothing read: false, value 0, `pos`
// unchanged. Reads stop at the text's ending 0 byte.
bool parse_number(const SettingsText& s, int32_t& pos, uint32_t& value);

// Opens n bytes at `pos` (content undefined), moving the current section and
// the cursor where they lie after `pos`. False (nothing changed) when the
// text cannot grow: memory is short, or its file would be larger than the
// settings loader reads (MAX_SETTINGS_FILE_BYTES), so a text that saves can
// always be loaded again.
bool text_insert(SettingsText& s, int32_t pos, int32_t n);
// Removes up to n bytes at `pos` (never the ending 0 byte), moving the
// current section and the cursor where they lie at or after the removed run.
void text_delete(SettingsText& s, int32_t pos, int32_t n);

// The section header at `pos`: its stored length, kept inside the text
// (a length that would leave the text or not advance ends the walk).
int32_t section_length(const SettingsText& s, int32_t pos);
void set_section_length(SettingsText& s, int32_t pos, int32_t length);
void add_to_section_length(SettingsText& s, int32_t pos, int32_t delta);
// True when `pos` is a section header (a '[' before the ending 0 byte).
bool is_section(const SettingsText& s, int32_t pos);
// The header after the one at `pos` (or the end of the walk).
int32_t next_section(const SettingsText& s, int32_t pos);

// Makes the named section current (true), or leaves the current section at
// the end of the walk (false). The cursor becomes none.
bool find_section(SettingsText& s, std::string_view name);
// The length of the key's line (through its run of line breaks) with the
// cursor on the key, or 0 with the cursor at the end of the current section.
// The key is the first line of the section that starts (after blanks) with
// the key's bytes and '='; a walk stops at a line starting with '['.
int32_t find_key(SettingsText& s, std::string_view key);
// The same by walking the section's lines (what the key index caches).
int32_t find_key_by_walk(SettingsText& s, std::string_view key);
// From `pos` inside the section that ends at `limit`: past the rest of the
// line and the run of line breaks that follows it.
int32_t skip_line(const SettingsText& s, int32_t pos, int32_t limit);
// The first line of the section at `pos`: after the header line and its run
// of line breaks.
int32_t first_line(const SettingsText& s, int32_t pos);

}  // namespace orva
