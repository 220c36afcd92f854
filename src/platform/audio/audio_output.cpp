/*
 * Picks the output for a variant, so that callers need not include the headers of the single
 * outputs.
 */
#include "platform/audio/audio_output.h"

#include "platform/audio/clock/clock_audio_output.h"
#include "platform/audio/sdl/sdl_audio_output.h"

namespace orva {

std::unique_ptr<AudioOutput> make_audio_output(AudioOutputVariant variant, uint32_t rate) {
  switch (variant) {
    case AudioOutputVariant::sdl: return make_sdl_audio_output(rate);
    case AudioOutputVariant::clock: return make_clock_audio_output(rate);
    // Leaves the switch for the return below, which also covers values outside the enum.
    case AudioOutputVariant::manual: break;
  }
  return make_manual_audio_output(rate);
}

}  // namespace orva
