// Outputs without a device (AudioOutputVariant::clock and ::manual).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_output.h"

namespace orva {

std::unique_ptr<AudioOutput> make_clock_audio_output(uint32_t rate);
std::unique_ptr<AudioOutput> make_manual_audio_output(uint32_t rate);

}  // namespace orva
