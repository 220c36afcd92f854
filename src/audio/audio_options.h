// How the shell sets up sound at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orva {

enum class AudioDriver : uint8_t {
  Device,  // the SDL audio device; silence paced by the clock if it cannot be opened
  Clock,   // no device (headless): silence paced by the clock
  Manual,  // no device and no clock: time passes only through AudioSystem::pump (tests)
};

struct AudioOptions {
  AudioDriver driver = AudioDriver::Device;
  uint32_t sample_rate = 44100;
  // --audio-out FILE.wav: everything mixed is also written to this file.
  std::string record_path;
  // --soundfont FILE. Unset: $ORVA_SOUNDFONT, else the first General MIDI
  // SoundFont in SOUNDFONT_SEARCH_DIR. Set but empty: no SoundFont at all.
  std::optional<std::string> soundfont;
  int volume = 100;  // 0..100
  bool mute = false;
  // Tests: runs on the SoundFont's loading thread once the file is loaded,
  // before the synthesiser takes over the music (to hold a load open).
  std::function<void()> soundfont_load_hold;
};

inline constexpr const char* SOUNDFONT_SEARCH_DIR = "/usr/share/sounds/sf2";
// The name of the system's chosen General MIDI SoundFont in that folder.
inline constexpr const char* SYSTEM_SOUNDFONT_NAME = "default-GM.sf2";

// The SoundFont the options choose, or "" for none: the option's, else
// `env` (the value of ORVA_SOUNDFONT, nullptr when unset), else the search
// folder's default-GM.sf2 where it leads to a file, else the folder's first
// .sf2 by name whose name has "gm" in it, else its first .sf2.
std::string choose_soundfont(const AudioOptions& options, const char* env,
                             const std::string& search_dir = SOUNDFONT_SEARCH_DIR);

}  // namespace orva
