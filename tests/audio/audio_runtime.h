// A runtime with an offline audio system: nothing is heard and time passes
// only when a test pumps frames through the mixer.
#pragma once

#include <string>

#include "audio/audio_system.h"
#include "audio_test_files.h"
#include "shell/owned_runtime.h"

namespace orva::test {

inline constexpr uint32_t RATE = 44100;

struct AudioRuntime {
  explicit AudioRuntime(const std::string& record_path = {}, std::string soundfont = {})
      : AudioRuntime(offline_options(record_path, std::move(soundfont))) {}
  // Any options; the driver is usually AudioDriver::Manual.
  explicit AudioRuntime(const AudioOptions& o) {
    start_audio(rt, o);
    rt.files.folders.resource_folder = resources.path();
    rt.files.folders.data_folder = data.path();
  }
  ~AudioRuntime() { end_audio(rt); }
  AudioSystem& audio() { return *rt.audio.system; }

  static AudioOptions offline_options(const std::string& record_path = {}, std::string soundfont = {}) {
    AudioOptions o;
    o.driver = AudioDriver::Manual;
    o.sample_rate = RATE;
    o.record_path = record_path;
    o.soundfont = std::move(soundfont);  // empty: no SoundFont
    return o;
  }

  TempFolder resources, data;
  OwnedRuntime rt;
};

}  // namespace orva::test
