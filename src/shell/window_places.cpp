/*
 * Keeps each game's last window frame in a small text file and gives it back at the next start.
 * Restoring reads and parses the file, looks the game up by name and moves the window only if the
 * frame fits a display. Keeping reads the whole file again, changes one entry and replaces the
 * file, so the other games' places that parsed are carried over. No state is held between calls;
 * the file is the only memory.
 */
#include "shell/window_places.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <utility>

#include "files/atomic_write.h"
#include "files/bounded_read.h"

namespace orva {

namespace {

// The state file holds one line a game; a file larger than this is not ours.
constexpr size_t MAX_PLACES_FILE_BYTES = size_t{1} << 20;
// A frame smaller than this, or larger, was never a window's.
constexpr int MIN_SIDE = 16, MAX_SIDE = 1 << 15;

}  // namespace

std::string window_places_path() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative value is passed over and HOME is used instead, so the path never depends on the
  // working directory from this variable.
  if (state && state[0] == '/') return std::string(state) + "/orva/windows";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/state/orva/windows";
  return {};
}

WindowPlaces parse_window_places(const std::string& text) {
  WindowPlaces places;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    WindowFrame f;
    std::string name;
    if (!(fields >> f.x >> f.y >> f.width >> f.height)) continue;
    // Exactly one character is dropped, so a name keeps its own spaces, inner or leading. When
    // nothing follows the height, the name stays empty and the line is skipped below.
    fields.get();  // the space before the name
    std::getline(fields, name);
    if (name.empty() || f.width < MIN_SIDE || f.height < MIN_SIDE || f.width > MAX_SIDE || f.height > MAX_SIDE) {
      continue;
    }
    // When a name occurs twice, the later line wins.
    places[name] = f;
  }
  return places;
}

std::string window_places_text(const WindowPlaces& places) {
  std::string out;
  for (const auto& [name, f] : places) {
    // A line break inside a name would split the entry in two and spoil the format, so such a game
    // is left out.
    if (name.find_first_of("\r\n") != std::string::npos) continue;
    out += std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.width) + " " +
           std::to_string(f.height) + " " + name + "\n";
  }
  return out;
}

WindowPlaces read_window_places(const std::string& path) {
  const BoundedRead read = read_bounded(path, MAX_PLACES_FILE_BYTES);
  if (!read.ok()) return {};
  return parse_window_places(std::string(read.bytes.begin(), read.bytes.end()));
}

bool remember_window_place(const std::string& path, const std::string& game, const WindowFrame& frame) {
  if (path.empty() || game.empty()) return false;
  WindowPlaces places = read_window_places(path);
  // An unchanged frame counts as success without touching the file.
  if (places.count(game) && places[game] == frame) return true;
  places[game] = frame;
  std::error_code ec;
  // The error is not checked here: if the folder is still missing, the write below reports the
  // failure.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string text = window_places_text(places);
  return static_cast<bool>(
      write_file_atomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
}

bool frame_fits_displays(const WindowFrame& f, const std::vector<DisplayBounds>& displays) {
  // A frame's y counts upward from the main display's bottom edge, so it is flipped first. With a
  // main display 1080 high, y 100 and height 600 give top 380 and bottom 980, which fits.
  if (displays.empty() || f.width <= 0 || f.height <= 0) return false;
  // The frame's top in the displays' coordinates (y downward from the main
  // display's top).
  const long long top = static_cast<long long>(displays[0].height) - f.y - f.height;
  for (const DisplayBounds& d : displays) {
    // Touching an edge still fits; a frame spanning two displays does not, as one display must
    // hold all of it.
    if (f.x >= d.x && static_cast<long long>(f.x) + f.width <= static_cast<long long>(d.x) + d.width && top >= d.y &&
        top + f.height <= static_cast<long long>(d.y) + d.height) {
      return true;
    }
  }
  return false;
}

bool restore_window_place(Platform& platform, const std::string& path, const std::string& game) {
  if (path.empty() || !platform.has_window()) return false;
  const WindowPlaces places = read_window_places(path);
  const auto it = places.find(game);
  if (it == places.end() || !frame_fits_displays(it->second, platform.displays())) return false;
  platform.set_window_frame(it->second);
  return true;
}

void keep_window_place(Platform& platform, const std::string& path, const std::string& game) {
  if (path.empty() || !platform.has_window() || platform.window_full_screen()) return;
  const WindowFrame frame = platform.window_frame();
  if (frame.width < MIN_SIDE || frame.height < MIN_SIDE) return;  // minimized or gone
  remember_window_place(path, game, frame);
}

}  // namespace orva
