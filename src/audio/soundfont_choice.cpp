// Which SoundFont the music uses.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "audio/audio_options.h"

namespace orva {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The first .sf2 file by name, preferring one whose name says it is a
// General MIDI set ("gm").
std::string first_general_midi(const std::string& dir) {
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (lower(it->path().extension().string()) != ".sf2") continue;
    if (!it->is_regular_file(ec)) {  // follows links: Debian's default-GM.sf2 is one
      ec.clear();
      continue;
    }
    names.push_back(name);
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (lower(n).find("gm") != std::string::npos) return dir + "/" + n;
  return dir + "/" + names.front();
}

}  // namespace

std::string choose_soundfont(const AudioOptions& options, const char* env, const std::string& search_dir) {
  if (options.soundfont) return *options.soundfont;
  if (env && *env) return env;
  // The system's own choice (Debian keeps it with update-alternatives), when
  // it leads to a file.
  const std::string system_choice = search_dir + "/" + SYSTEM_SOUNDFONT_NAME;
  std::error_code ec;
  if (std::filesystem::is_regular_file(system_choice, ec)) return system_choice;
  return first_general_midi(search_dir);
}

}  // namespace orva
