// The default SDL audio device (AudioOutputVariant::sdl).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_output.h"

namespace orva {

std::unique_ptr<AudioOutput> make_sdl_audio_output(uint32_t rate);

}  // namespace orva
