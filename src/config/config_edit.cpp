/*
 * Sets or removes one key in a configuration file while keeping its other lines, comments
 * included, in their order. The text functions do the editing on strings alone: they split the
 * text, classify the lines with read_config_line and join the result. The file functions wrap them
 * in replace_file, which reads the file, applies the edit and writes the whole text back
 * atomically, so a refused edit leaves the file untouched.
 */
#include "config/config_edit.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "config/config_file.h"
#include "files/bounded_read.h"

namespace orva {

namespace {

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// Calls `each(index, kind, in_section)` for every line, `in_section` true
// inside a section named `section`.
void walk(const std::vector<std::string_view>& lines, std::string_view section,
          const std::function<void(size_t, const ConfigLine&, bool)>& each) {
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ConfigLine k = read_config_line(lines[i]);
    // Updating before the call makes a matching header count as inside its own section. A section
    // that appears twice is inside both times.
    if (k.kind == ConfigLine::Kind::Section) inside = k.name == section;
    each(i, k, inside);
  }
}

bool entry_of(const ConfigLine& k, std::string_view key) { return k.kind == ConfigLine::Kind::Entry && k.name == key; }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  // Every line gets a newline, so a last line that had none gains one.
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool has_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Inner quotes are not escaped; config_text_with reads the line back to find out whether the value
// survived.
std::string entry_line(std::string_view key, std::string_view value) {
  // Spaces at either end, or quotes around the whole, survive only quoted.
  const bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
                                        value.back() == '\t' || (value.front() == '"' && value.back() == '"'));
  return std::string(key) + " = " + (quote ? "\"" + std::string(value) + "\"" : std::string(value));
}

// A file that does not exist counts as empty with error 0, so a first setting can create it. Its
// status still says failure, so callers must test `error`, not ok().
BoundedRead read_existing(const std::string& path, int& error) {
  BoundedRead read = read_bounded(path, MAX_CONFIG_FILE_BYTES);
  error = 0;
  if (!read.ok()) {
    std::error_code ec;
    if (read.status == ReadStatus::CannotOpen && !std::filesystem::exists(path, ec)) {
      read.bytes.clear();
    } else {
      error = read.status == ReadStatus::TooLarge ? EFBIG : EIO;
    }
  }
  return read;
}

WriteResult replace_file(const std::string& path,
                         const std::function<std::optional<std::string>(std::string_view)>& edit) {
  int error = 0;
  const BoundedRead read = read_existing(path, error);
  if (error) return {error};
  const std::optional<std::string> text =
      edit(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
  if (!text) return {EINVAL};
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent to create. The error code keeps a failure here from throwing;
  // the write below decides the result.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
  }
  return write_file_atomically(path, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
}

}  // namespace

std::optional<std::string> config_text_with(std::string_view text, std::string_view section, std::string_view key,
                                            std::string_view value) {
  // What is written must read back as exactly this section, key and value.
  const std::string header = "[" + std::string(section) + "]";
  const std::string line = entry_line(key, value);
  const ConfigLine header_read = read_config_line(header), line_read = read_config_line(line);
  // Line breaks need their own test because the text is later split at them: a value of "1\n[x]"
  // would add a header.
  if (has_break(section) || has_break(key) || has_break(value) || header_read.kind != ConfigLine::Kind::Section ||
      header_read.name != section || line_read.kind != ConfigLine::Kind::Entry || line_read.name != key ||
      line_read.value != value || key.find('=') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::vector<std::string_view> lines = split_lines(text);
  std::optional<size_t> setting;     // the key's last line in the section
  std::optional<size_t> last_entry;  // the section's last header or entry
  walk(lines, section, [&](size_t i, const ConfigLine& k, bool inside) {
    if (!inside) return;
    if (k.kind == ConfigLine::Kind::Section || k.kind == ConfigLine::Kind::Entry) last_entry = i;
    // When the key occurs more than once, the last one wins and the earlier lines stay as they
    // are.
    if (entry_of(k, key)) setting = i;
  });
  std::vector<std::string> out(lines.begin(), lines.end());
  if (setting) {
    out[*setting] = line;
  } else if (last_entry) {
    // Inserting after the last header or entry keeps the section's trailing blanks and comments
    // below the new line.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(*last_entry) + 1, line);
  } else {
    // One blank line sets the new section apart, unless the text is empty or already ends in one.
    if (!out.empty() && read_config_line(out.back()).kind != ConfigLine::Kind::Blank) out.emplace_back();
    out.push_back(header);
    out.push_back(line);
  }
  return joined(out);
}

// Drops every occurrence of the key in the section, unlike config_text_with, which changes one.
// The header stays even if nothing is left under it.
std::string config_text_without(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<std::string_view> lines = split_lines(text);
  std::vector<std::string> out;
  walk(lines, section, [&](size_t i, const ConfigLine& k, bool inside) {
    if (!(inside && entry_of(k, key))) out.emplace_back(lines[i]);
  });
  return joined(out);
}

WriteResult set_config_value(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value) {
  return replace_file(path, [&](std::string_view text) { return config_text_with(text, section, key, value); });
}

WriteResult remove_config_value(const std::string& path, std::string_view section, std::string_view key) {
  // This edit cannot refuse, so the file is rewritten even when no line matched.
  return replace_file(path, [&](std::string_view text) { return config_text_without(text, section, key); });
}

}  // namespace orva
