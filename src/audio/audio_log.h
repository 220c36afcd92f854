// The audio subsystem's diagnostic lines: one line each on standard error,
// or to a sink a test installs to count them.
#pragma once

#include <string_view>

namespace orva {

using AudioLogSink = void (*)(std::string_view line);

void audio_log(std::string_view line);
// nullptr restores standard error. Returns the previous sink.
AudioLogSink set_audio_log_sink(AudioLogSink sink);

}  // namespace orva
