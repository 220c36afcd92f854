// The player's configuration file: the runtime's settings (scale, sound,
// keys, controller), which no game can see or change. Its text is sections
// and KEY = VALUE lines:
//
//   # comments fill whole lines (# or ;)
//   [orva]              defaults for every game
//   scale = 2
//   [Castle Quest]      one game, by its display name
//   fullscreen = true
//
// Reading never fails a run: a line that is not a section, an entry or a
// comment is a problem, reported and skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

struct ConfigEntry {
  std::string key;
  std::string value;
  int line = 0;  // 1-based
};

struct ConfigSection {
  std::string name;
  std::vector<ConfigEntry> entries;  // in file order
};

struct ConfigFile {
  std::string path;                     // as read, for messages
  std::vector<ConfigSection> sections;  // in file order; a name may come more than once
  std::vector<std::string> problems;    // "FILE:LINE: reason", one per line skipped
};

// One line of the file as the reader takes it.
struct ConfigLine {
  enum class Kind : uint8_t { Blank, Comment, Section, Entry, BadSection, Bad };
  Kind kind = Kind::Blank;
  std::string_view name;   // Section: its name; Entry: its key
  std::string_view value;  // Entry: its value, spaces and enclosing quotes taken off
};
ConfigLine read_config_line(std::string_view line);

// The section that holds the defaults of every game.
inline constexpr std::string_view DEFAULTS_SECTION = "orva";

// The largest configuration file read.
inline constexpr size_t MAX_CONFIG_FILE_BYTES = size_t{1} << 20;

// $XDG_CONFIG_HOME/orva/, else $HOME/.config/orva/ (ends with "/"; empty
// when neither variable is set).
std::string config_folder();
// config_folder() + "orva.conf".
std::string default_config_path();

ConfigFile parse_config_text(std::string_view text, const std::string& path);
// A file that does not exist is an empty configuration; one that cannot be
// read is too, with one problem saying why.
ConfigFile read_config_file(const std::string& path);

// The entries of every section named `name`, in file order.
std::vector<ConfigEntry> section_entries(const ConfigFile& file, std::string_view name);

// "FILE:LINE: TEXT" (without the line when it is 0).
std::string config_problem(const std::string& path, int line, const std::string& text);

}  // namespace orva
