// The sound device opened without anyone waiting for it: probing the
// device can take tens of milliseconds (more without a sound card), so it
// is opened on a thread of its own while the game starts. Until it is open
// nothing pulls the mixer, so sounds and music started meanwhile play from
// their start once it is; a device that cannot be opened leaves the clock
// pulling in its place (silence, with music time kept).
#pragma once

#include <functional>
#include <memory>

#include "platform/audio/audio_output.h"

namespace orva {

using AudioOutputMaker = std::function<std::unique_ptr<AudioOutput>()>;

// `device` makes the output to open, `fallback` the one that takes over
// when it cannot be opened.
std::unique_ptr<AudioOutput> make_device_opening_output(uint32_t rate, AudioOutputMaker device,
                                                        AudioOutputMaker fallback);

}  // namespace orva
