/*
 * Passes each diagnostic line to the installed sink, or to standard error behind "orva: " when
 * there is none; the sink pointer is atomic, so it can be exchanged while other threads log.
 */
#include "audio/audio_log.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/process/log_text.h"

namespace orva {

namespace {
std::atomic<AudioLogSink> g_sink{nullptr};
}

void audio_log(std::string_view line) {
  if (AudioLogSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  write_log_line(stderr, "orva: ", line);
}

AudioLogSink set_audio_log_sink(AudioLogSink sink) { return g_sink.exchange(sink); }

}  // namespace orva
