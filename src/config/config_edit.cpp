#include "config/config_edit.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "config/config_file.h"
#include "files/bounded_read.h"

namespace orva {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// What one line is, as the reader sees it.
struct LineKind {
  bool header = false;
  bool entry = false;
  std::string_view name;  // the section's name, or the entry's key
};

LineKind classify(std::string_view raw) {
  const std::string_view line = trimmed(raw);
  LineKind k;
  if (line.empty() || line.front() == '#' || line.front() == ';') return k;
  if (line.front() == '[') {
    if (line.back() == ']') {
      k.header = true;
      k.name = trimmed(line.substr(1, line.size() - 2));
    }
    return k;
  }
  const size_t eq = line.find('=');
  if (eq != std::string_view::npos) {
    k.entry = true;
    k.name = trimmed(line.substr(0, eq));
  }
  return k;
}

// Calls `each(index, kind, in_section)` for every line, `in_section` true
// inside a section named `section`.
void walk(const std::vector<std::string_view>& lines, std::string_view section,
          const std::function<void(size_t, const LineKind&, bool)>& each) {
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineKind k = classify(lines[i]);
    if (k.header) inside = k.name == section;
    each(i, k, inside);
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool has_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string entry_line(std::string_view key, std::string_view value) {
  // Spaces at either end, or quotes around the whole, survive only quoted.
  const bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
                                        value.back() == '\t' || (value.front() == '"' && value.back() == '"'));
  return std::string(key) + " = " + (quote ? "\"" + std::string(value) + "\"" : std::string(value));
}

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
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
  }
  return write_file_atomically(path, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
}

}  // namespace

std::optional<std::string> config_text_with(std::string_view text, std::string_view section, std::string_view key,
                                            std::string_view value) {
  if (has_break(section) || has_break(key) || has_break(value) || trimmed(key).empty() ||
      key.find('=') != std::string_view::npos || trimmed(section).empty() ||
      section.find(']') != std::string_view::npos || trimmed(key) != key || trimmed(section) != section ||
      key.front() == '#' || key.front() == ';' || key.front() == '[') {
    return std::nullopt;
  }
  const std::vector<std::string_view> lines = split_lines(text);
  std::optional<size_t> setting;     // the key's last line in the section
  std::optional<size_t> last_entry;  // the section's last header or entry
  walk(lines, section, [&](size_t i, const LineKind& k, bool inside) {
    if (!inside) return;
    if (k.header || k.entry) last_entry = i;
    if (k.entry && k.name == key) setting = i;
  });
  std::vector<std::string> out(lines.begin(), lines.end());
  const std::string line = entry_line(key, value);
  if (setting) {
    out[*setting] = line;
  } else if (last_entry) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(*last_entry) + 1, line);
  } else {
    if (!out.empty() && !trimmed(out.back()).empty()) out.emplace_back();
    out.push_back("[" + std::string(section) + "]");
    out.push_back(line);
  }
  return joined(out);
}

std::string config_text_without(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<std::string_view> lines = split_lines(text);
  std::vector<std::string> out;
  walk(lines, section, [&](size_t i, const LineKind& k, bool inside) {
    if (!(inside && k.entry && k.name == key)) out.emplace_back(lines[i]);
  });
  return joined(out);
}

WriteResult set_config_value(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value) {
  return replace_file(path, [&](std::string_view text) { return config_text_with(text, section, key, value); });
}

WriteResult remove_config_value(const std::string& path, std::string_view section, std::string_view key) {
  return replace_file(path, [&](std::string_view text) { return config_text_without(text, section, key); });
}

}  // namespace orva
