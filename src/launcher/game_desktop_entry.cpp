/*
 * Builds, writes and removes one .desktop file for each game path. game_entry_id hashes the path,
 * and that ID serves both as file name and as window class, so writing again replaces the same
 * file and removal finds it without any record being kept. The caller must therefore pass the path
 * spelled the same way each time. Failures come back as text, with "" for success.
 */
#include "launcher/game_desktop_entry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/atomic_write.h"
#include "library/content_hash.h"

namespace orva {

namespace {

// A string value of a desktop entry: no line breaks, backslashes escaped.
std::string entry_string(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n' || c == '\r') {
      // A line break would end the value and turn the rest of the name into a line of its own, so
      // "A\nB" becomes "A B".
      out += ' ';
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

// One argument of an Exec line: always quoted, the characters the quotes
// reserve escaped, then escaped again as a string, with % doubled.
std::string exec_argument(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  // The reader undoes the string escapes before the quoting, so they are applied in the opposite
  // order here: "$" becomes "\$" and then "\\$", and one backslash ends up as four.
  for (const char c : entry_string(quoted)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

std::string game_entry_id(const std::string& game_path) {
  const uint64_t hash = content_hash(game_path);
  char id[32];
  // Ten characters of prefix, 16 padded hex digits and the terminator take 27 of the 32 bytes.
  std::snprintf(id, sizeof id, "orva-game-%016llx", static_cast<unsigned long long>(hash));
  return id;
}

std::string game_entry_text(const GameEntry& entry) {
  const std::string id = game_entry_id(entry.game_path);
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + entry_string(entry.name) + "\n";
  text += "Comment=" + entry_string("Play " + entry.name + " with orva") + "\n";
  // SDL takes the window class from these when they are set.
  text += "Exec=env SDL_VIDEO_X11_WMCLASS=" + id + " SDL_VIDEO_WAYLAND_WMCLASS=" + id + " " +
          exec_argument(entry.program) + " " + exec_argument(entry.game_path) + "\n";
  text += "Icon=" + (entry.icon.empty() ? std::string("orva") : entry_string(entry.icon)) + "\n";
  text += "Terminal=false\nCategories=Game;\n";
  // This must equal the class set on the Exec line, or the desktop cannot match the window to the
  // entry.
  text += "StartupWMClass=" + id + "\n";
  return text;
}

std::string applications_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and HOME is used instead.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/applications/";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/applications/";
  return "";
}

std::string write_game_entry(const std::string& folder, const GameEntry& entry) {
  if (folder.empty()) return "no folder for desktop entries: neither XDG_DATA_HOME nor HOME is set";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot create " + folder + ": " + ec.message();
  const std::string text = game_entry_text(entry);
  const WriteResult written = write_file_atomically(folder + game_entry_id(entry.game_path) + ".desktop",
                                                    {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return written ? "" : written.reason();
}

std::string remove_game_entry(const std::string& folder, const std::string& game_path) {
  if (folder.empty()) return "";
  const std::string path = folder + game_entry_id(game_path) + ".desktop";
  // An entry that is already gone counts as removed.
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return "cannot remove " + path + ": " + std::strerror(errno);
  return "";
}

}  // namespace orva
