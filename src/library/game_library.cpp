/*
 * Keeps the game library as a text file: a first line with the format's name and version, then one
 * line for each game. library_text() writes what load_library() reads back, and save_library()
 * replaces the file in one step. A damaged file is moved aside and an empty library is returned.
 * When the file cannot be read or moved aside, or comes from a later version, the load is marked
 * not writable. save_library() does not check that mark, so its caller must.
 */
#include "library/game_library.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/atomic_write.h"
#include "files/bounded_read.h"

namespace orva {

namespace {

// A library of many thousands of games stays far below this.
constexpr size_t MAX_LIBRARY_FILE_BYTES = size_t{16} << 20;
constexpr std::string_view MAGIC = "orva-library ";
// In order: name, path, scan root, relative path, fingerprint, last played, seconds played, flags.
// library_text() and parse_game() must agree on this.
constexpr size_t FIELD_COUNT = 8;

// Tabs, line ends and backslashes inside a field are written as \t, \n, \r
// and \\, so every game is one line of tab-separated fields.
void append_escaped(std::string& out, std::string_view field) {
  for (const char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Undoes append_escaped(). A backslash at the very end, or before a character that is never
// escaped, makes it fail, and `out` then holds only part of the field.
bool unescape(std::string_view field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// The whole text must be the number: "12x", " 12", an empty text and a value too large for the
// type all fail.
template <typename Number>
bool parse_number(std::string_view text, Number& out, int base = 10) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Empty fields are kept, so a line with two tabs together gives an empty field between them. The
// views point into `line` and last only as long as its text.
std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// One game's line; false when it is not one.
bool parse_game(std::string_view line, LibraryGame& game) {
  const std::vector<std::string_view> f = split_tabs(line);
  if (f.size() != FIELD_COUNT) return false;
  if (!unescape(f[0], game.name) || !unescape(f[1], game.path) || !unescape(f[2], game.scan_root) ||
      !unescape(f[3], game.relative)) {
    return false;
  }
  // A game needs a name and an absolute path.
  if (game.name.empty() || game.path.empty() || game.path[0] != '/') return false;
  if (!parse_number(f[4], game.fingerprint, 16) || !parse_number(f[5], game.last_played) ||
      !parse_number(f[6], game.play_seconds)) {
    return false;
  }
  // Flags are only ever switched on here, so `game` must come in fresh. "fm" sets both and "-"
  // stands for none.
  for (const char flag : f[7]) {
    if (flag == 'f') {
      game.favourite = true;
    } else if (flag == 'm') {
      game.in_applications_menu = true;
    } else if (flag != '-') {
      return false;
    }
  }
  return true;
}

bool exists(const std::string& path) {
  // lstat does not follow links, so a name held by a broken link counts as taken too.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Moves the damaged file to a free name beside it; "" when it could not.
std::string move_aside(const std::string& path) {
  // The names tried are .damaged, .damaged.2 and so on up to .damaged.999. Taking a free one
  // matters because rename would replace an earlier damaged file.
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    if (exists(aside)) continue;
    return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : "";
  }
  return "";
}

}  // namespace

std::string library_text(const Library& library) {
  std::string out(MAGIC);
  out += std::to_string(LIBRARY_FORMAT_VERSION);
  out += '\n';
  // Sixteen hex digits and the closing zero.
  char hex[17];
  for (const LibraryGame& g : library.games) {
    append_escaped(out, g.name);
    out += '\t';
    append_escaped(out, g.path);
    out += '\t';
    append_escaped(out, g.scan_root);
    out += '\t';
    append_escaped(out, g.relative);
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(g.fingerprint));
    out += '\t';
    out += hex;
    out += '\t' + std::to_string(g.last_played) + '\t' + std::to_string(g.play_seconds) + '\t';
    std::string flags;
    if (g.favourite) flags += 'f';
    if (g.in_applications_menu) flags += 'm';
    out += flags.empty() ? "-" : flags;
    out += '\n';
  }
  return out;
}

LibraryLoad load_library(const std::string& path) {
  LibraryLoad out;
  BoundedRead file = read_bounded(path, MAX_LIBRARY_FILE_BYTES);
  // No file yet is an empty library and no problem. errno must still be the one from opening the
  // file, so nothing may come between the read and this test.
  if (file.status == ReadStatus::CannotOpen && errno == ENOENT) return out;

  std::string damage;  // why the file is not a library; empty when it is one
  if (file.status == ReadStatus::TooLarge) {
    damage = "larger than 16 MiB";
  } else if (!file.ok()) {
    out.writable = false;
    out.notice = "the game library " + path + " cannot be read: " + read_failure_text(file.status, path, 0);
    return out;
  }
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  size_t line_start = 0;
  int line_number = 0;
  while (damage.empty() && line_start < text.size()) {
    const size_t end = text.find('\n', line_start);
    // Each line is written with a line end, so a last line without one means that part of the file
    // was lost.
    if (end == std::string_view::npos) {
      damage = "its last line is cut short";
      break;
    }
    const std::string_view line = text.substr(line_start, end - line_start);
    line_start = end + 1;
    ++line_number;
    if (line_number == 1) {
      int version = 0;
      // MAGIC ends in a space, so the version begins right after it, as in "orva-library 1".
      if (!line.starts_with(MAGIC) || !parse_number(line.substr(MAGIC.size()), version) || version < 1) {
        damage = "it does not start as a library";
      } else if (version > LIBRARY_FORMAT_VERSION) {
        out.writable = false;
        out.notice = "the game library " + path + " was written by a later version of orva; it is read but not changed";
        // Read what this version understands: the games' lines of version 1.
      }
      continue;
    }
    LibraryGame game;
    if (parse_game(line, game)) {
      out.library.games.push_back(std::move(game));
    } else if (out.writable) {
      damage = "line " + std::to_string(line_number) + " is not a game";
    }
  }
  if (damage.empty() && line_number == 0) damage = "it is empty";
  if (damage.empty()) return out;

  // The games read before the damage are dropped as well; the whole file stays available under its
  // new name.
  out.library.games.clear();
  const std::string aside = move_aside(path);
  if (aside.empty()) {
    // The damaged file is still in its place, and a save would overwrite it.
    out.writable = false;
    out.notice = "the game library " + path + " is damaged (" + damage +
                 ") and cannot be moved aside: " + std::strerror(errno) + "; it is left as it is";
  } else {
    out.notice = "the game library " + path + " is damaged (" + damage + "); it is kept as " + aside +
                 " and a new library is begun";
  }
  return out;
}

std::string save_library(const std::string& path, const Library& library) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A path without a folder has nothing to create. A folder that already exists is not an error.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot create " + folder.string() + ": " + ec.message();
  const std::string text = library_text(library);
  const WriteResult written = write_file_atomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return written ? "" : written.reason();
}

}  // namespace orva
