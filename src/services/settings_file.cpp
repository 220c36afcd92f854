// Loading the settings file (verifying each section's checksum) and saving
// it (with fresh checksums).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/bounded_read.h"
#include "files/file_lookup.h"
#include "platform/process/log_text.h"
#include "services/settings_operations.h"

namespace orva {
namespace {

// Files below this size hold no section: they load as a new, empty text.
constexpr long MIN_SETTINGS_FILE = 10;

// Also the start of a new text: caches read from the old one no longer hold.
void reset_positions(SettingsText& s) {
  s.current_section = NO_POSITION;
  s.cursor = NO_POSITION;
  ++s.edits;
  s.key_index.reset();
}

void new_empty_text(SettingsText& s) {
  s.text.reset(new (std::nothrow) uint8_t[SETTINGS_GROWTH]);
  if (!s.text) {
    s.used = s.capacity = 0;
    return;
  }
  s.text[0] = 0;
  s.used = 1;
  s.capacity = SETTINGS_GROWTH;
}

// The text keeps only what the sections can reach: it ends at its first 0
// byte, and what stands before its first '[' (only a file edited by hand has
// anything there) is dropped, so that the text starts with a section.
void trim_to_sections(SettingsText& s) {
  const void* zero = std::memchr(s.text.get(), 0, static_cast<size_t>(s.used));
  s.used = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - s.text.get()) + 1;
  const void* bracket = std::memchr(s.text.get(), '[', static_cast<size_t>(s.end()));
  const int32_t first = bracket ? static_cast<int32_t>(static_cast<const uint8_t*>(bracket) - s.text.get()) : s.end();
  if (first > 0) {
    std::memmove(s.text.get(), s.text.get() + first, static_cast<size_t>(s.used - first));
    s.used -= first;
  }
}

// Verifies the sections from the start, turning each checksum field into the
// in-memory length and flags. Returns whether every section verified.
bool verify_sections(SettingsText& s) {
  bool all_good = true;
  int32_t pos = 0;
  while (pos < s.end() && s.at(pos) == '[') {
    if (s.end() - pos <= SECTION_EQUALS_OFFSET) {
      // Too short to hold a section header: cut off.
      s.text[pos] = 0;
      s.used = pos + 1;
      return false;
    }
    int32_t number_pos = pos + SECTION_LENGTH_OFFSET;
    uint32_t stored = 0;
    const bool has_number = parse_number(s, number_pos, stored);
    std::memset(s.text.get() + pos + SECTION_LENGTH_OFFSET, 0, SECTION_FIELD_BYTES);
    int32_t next = pos + SECTION_EQUALS_OFFSET;
    while (next < s.end() && s.at(next) != '[') ++next;
    const int32_t length = next - pos;
    const uint32_t sum = settings_checksum(s.text.get() + pos, static_cast<uint32_t>(length));
    set_section_length(s, pos, length);
    if (!has_number || sum != stored) {
      s.text[pos + SECTION_FLAGS_OFFSET] |= SECTION_FAILED;
      all_good = false;
    }
    pos = next;
  }
  return all_good;
}

}  // namespace

int32_t settings_load(SettingsText& s, FileSystem& fs, std::string_view name) {
  s.text.reset();
  s.used = s.capacity = 0;
  reset_positions(s);

  FileStream f = open_for_read(fs, name, 0);
  long length = -1;
  if (f && std::fseek(f.get(), 0, SEEK_END) == 0) length = std::ftell(f.get());
  if (length < MIN_SETTINGS_FILE) {
    new_empty_text(s);
    return SETTINGS_NEW_TEXT;
  }
  if (static_cast<unsigned long>(length) > MAX_SETTINGS_FILE_BYTES) {
    const auto path = resolve_for_read(fs, name, 0);
    write_log_line(stderr, "orva: the settings file ",
                   read_failure_text(ReadStatus::TooLarge, path ? *path : std::string(name), MAX_SETTINGS_FILE_BYTES));
    return SETTINGS_SHORT_OR_NO_MEMORY;
  }
  s.text.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]);
  if (!s.text) return SETTINGS_SHORT_OR_NO_MEMORY;
  s.capacity = static_cast<int32_t>(length) + 1;

  std::rewind(f.get());
  const size_t read = std::fread(s.text.get(), 1, static_cast<size_t>(length), f.get());
  s.text[read] = 0;
  s.used = static_cast<int32_t>(read) + 1;

  trim_to_sections(s);
  s.current_section = 0;
  int32_t status = verify_sections(s) ? SETTINGS_LOADED : SETTINGS_SECTION_FAILED;
  if (static_cast<long>(read) < length && status == SETTINGS_LOADED) status = SETTINGS_SHORT_OR_NO_MEMORY;
  return status;
}

std::vector<uint8_t> settings_file_bytes(const SettingsText& s) {
  std::vector<uint8_t> out;
  if (!s.has_text()) return out;
  for (int32_t pos = 0; is_section(s, pos); pos = next_section(s, pos)) {
    const int32_t length = section_length(s, pos);
    const size_t start = out.size();
    out.insert(out.end(), s.text.get() + pos, s.text.get() + pos + length);
    uint8_t* section = out.data() + start;
    if (length <= SECTION_FIELD_BYTES) continue;  // no room for a header: never made by a load
    std::memset(section + SECTION_LENGTH_OFFSET, 0, SECTION_FIELD_BYTES);
    const uint32_t sum = settings_checksum(section, static_cast<uint32_t>(length));
    char field[SECTION_FIELD_BYTES + 1];
    std::snprintf(field, sizeof field, "0x%8.8X", sum);
    std::memcpy(section + SECTION_LENGTH_OFFSET, field, SECTION_FIELD_BYTES);
  }
  return out;
}

int32_t settings_save(SettingsText& s, FileSystem& fs, std::string_view name) {
  if (!s.has_text()) return 0;
  return save_data_file(fs, name, 0, settings_file_bytes(s), "the settings file") ? 1 : 0;
}

void settings_discard(SettingsText& s) {
  s.text.reset();
  s.used = s.capacity = 0;
  reset_positions(s);
}

}  // namespace orva
