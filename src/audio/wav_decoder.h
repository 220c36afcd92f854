// Decodes a complete WAV file image into the mixer's format with SDL's WAV
// loader and audio converter (PCM 8/16/32-bit, float, and the ADPCM and
// companded forms SDL knows, any channel count SDL converts, any rate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound_buffer.h"

namespace orva {

// Larger images are refused before decoding.
inline constexpr size_t MAX_WAV_BYTES = size_t{64} << 20;
// Longer sounds are refused: effects are short, and this bounds the memory
// a decoded sound takes.
inline constexpr uint32_t MAX_SOUND_SECONDS = 240;

// Returns nullptr and a description in `error` when the bytes are not a
// playable WAV image.
std::unique_ptr<SoundBuffer> decode_wav(const uint8_t* data, size_t size, uint32_t rate,
                                        std::string* error);

}  // namespace orva
