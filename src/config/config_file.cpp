/*
 * Finds the configuration file, reads it up to a size limit and splits its text into sections of
 * entries, each entry keeping its line number for later messages. The text goes line by line
 * through read_config_line, which returns views into it; parse_config_text copies names and values
 * out, so its result outlives the text. A line that cannot be used becomes a problem and the
 * reading goes on. section_entries then joins the sections that share a name.
 */
#include "config/config_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "files/bounded_read.h"

namespace orva {

namespace {

std::string_view trimmed(std::string_view s) {
  // '\r' counts as space, so a file with CRLF line ends reads like one with LF.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A value in double quotes keeps its spaces; the quotes go.
std::string_view unquoted(std::string_view v) {
  // The size check keeps a lone quote as it is, since it would match as both first and last
  // character.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::string config_folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over and HOME is tried instead.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/orva/";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/orva/";
  return {};
}

std::string default_config_path() {
  const std::string folder = config_folder();
  return folder.empty() ? std::string() : folder + "orva.conf";
}

std::string config_problem(const std::string& path, int line, const std::string& text) {
  return line > 0 ? path + ":" + std::to_string(line) + ": " + text : path + ": " + text;
}

ConfigLine read_config_line(std::string_view raw) {
  const std::string_view line = trimmed(raw);
  ConfigLine out;
  if (line.empty()) return out;
  // Just the first character decides: "scale = 2 # big" is an entry whose value is "2 # big".
  if (line.front() == '#' || line.front() == ';') {
    out.kind = ConfigLine::Kind::Comment;
    return out;
  }
  if (line.front() == '[') {
    // A lone "[" does not end in ']', so size() - 2 is not computed for it and cannot wrap.
    out.name = line.back() == ']' ? trimmed(line.substr(1, line.size() - 2)) : std::string_view();
    out.kind = out.name.empty() ? ConfigLine::Kind::BadSection : ConfigLine::Kind::Section;
    return out;
  }
  // The first '=' splits the line, so "a = b=c" has the value "b=c".
  const size_t eq = line.find('=');
  out.name = eq == std::string_view::npos ? std::string_view() : trimmed(line.substr(0, eq));
  if (out.name.empty()) {
    out.kind = ConfigLine::Kind::Bad;
    return out;
  }
  out.kind = ConfigLine::Kind::Entry;
  out.value = unquoted(trimmed(line.substr(eq + 1)));
  return out;
}

ConfigFile parse_config_text(std::string_view text, const std::string& path) {
  ConfigFile out;
  out.path = path;
  int number = 0;
  bool in_section = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const ConfigLine line = read_config_line(text.substr(0, end));
    // A last line without '\n' is taken too; the empty view then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    switch (line.kind) {
      case ConfigLine::Kind::Blank:
      case ConfigLine::Kind::Comment: break;
      case ConfigLine::Kind::BadSection:
        out.problems.push_back(config_problem(path, number, "a section is [NAME]; line ignored"));
        in_section = false;  // its entries would land in the wrong section
        break;
      case ConfigLine::Kind::Section:
        out.sections.push_back({std::string(line.name), {}});
        in_section = true;
        break;
      case ConfigLine::Kind::Bad:
        out.problems.push_back(config_problem(path, number, "expected KEY = VALUE; line ignored"));
        break;
      case ConfigLine::Kind::Entry:
        if (!in_section) {
          out.problems.push_back(config_problem(path, number, std::string(line.name) + ": outside a section; ignored"));
          break;
        }
        out.sections.back().entries.push_back({std::string(line.name), std::string(line.value), number});
        break;
    }
  }
  return out;
}

ConfigFile read_config_file(const std::string& path) {
  ConfigFile empty;
  empty.path = path;
  struct stat st {};
  // A stat failure other than ENOENT goes on to the read, so that its failure is reported.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return empty;
  BoundedRead read = read_bounded(path, MAX_CONFIG_FILE_BYTES);
  if (!read.ok()) {
    empty.problems.push_back(config_problem(
        path, 0, read_failure_text(read.status, "the file", MAX_CONFIG_FILE_BYTES) + "; no settings read"));
    return empty;
  }
  return parse_config_text(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()), path);
}

std::vector<ConfigEntry> section_entries(const ConfigFile& file, std::string_view name) {
  std::vector<ConfigEntry> out;
  for (const ConfigSection& s : file.sections) {
    if (s.name == name) out.insert(out.end(), s.entries.begin(), s.entries.end());
  }
  return out;
}

}  // namespace orva
