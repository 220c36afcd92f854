// The settings sub-services on the runtime's SettingsText: loading and
// saving with section checksums, selecting sections and keys, reading
// numbers, strings and lines at the cursor, and the edits. Results are the
// statuses the image receives.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "services/settings_text.h"

namespace orva {

struct FileSystem;

// Load statuses.
inline constexpr int32_t SETTINGS_LOADED = 0;  // read whole, every section verified
inline constexpr int32_t SETTINGS_SHORT_OR_NO_MEMORY = 1;
inline constexpr int32_t SETTINGS_SECTION_FAILED = 2;  // at least one section failed its checksum
inline constexpr int32_t SETTINGS_NEW_TEXT = -1;       // no file (or under 10 bytes): empty text

// Number formats of settings_add_int.
inline constexpr int32_t SETTINGS_FORMAT_OCTAL = 1;
inline constexpr int32_t SETTINGS_FORMAT_HEX = 2;

int32_t settings_load(SettingsText& s, FileSystem& fs, std::string_view name);
// 1 when the file now holds the text (replaced atomically), 0 otherwise.
int32_t settings_save(SettingsText& s, FileSystem& fs, std::string_view name);
// The bytes settings_save writes: every section with its checksum field.
std::vector<uint8_t> settings_file_bytes(const SettingsText& s);
void settings_discard(SettingsText& s);

int32_t settings_select(SettingsText& s, std::string_view name);
int32_t settings_find_key(SettingsText& s, std::string_view key);

struct SettingsNumber {
  int32_t status = 0;
  bool stored = false;  // whether the destination is written
  uint32_t value = 0;
};
SettingsNumber settings_read_int(SettingsText& s);

// Destination texts: `dest` is the buffer (its size the capacity); at most
// size - 1 bytes and an ending 0 byte are written.
int32_t settings_read_string(SettingsText& s, std::span<uint8_t> dest);
int32_t settings_next_section(SettingsText& s, std::span<uint8_t> dest);
int32_t settings_read_line(SettingsText& s, std::span<uint8_t> dest);

int32_t settings_add_section(SettingsText& s, std::string_view name);
int32_t settings_put_text(SettingsText& s, std::string_view key, std::string_view value);
void settings_delete_section(SettingsText& s);
int32_t settings_delete_key(SettingsText& s, std::string_view key);
void settings_clear(SettingsText& s);
int32_t settings_at_line_end(SettingsText& s);
int32_t settings_section_failed(const SettingsText& s);
int32_t settings_add_int(SettingsText& s, std::string_view key, uint32_t value, int32_t format);
int32_t settings_add_string(SettingsText& s, std::string_view key, std::string_view value);

}  // namespace orva
