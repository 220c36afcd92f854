#include "audio/audio_log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace orva {

namespace {
std::atomic<AudioLogSink> g_sink{nullptr};
}

void audio_log(std::string_view line) {
  if (AudioLogSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

AudioLogSink set_audio_log_sink(AudioLogSink sink) { return g_sink.exchange(sink); }

}  // namespace orva
