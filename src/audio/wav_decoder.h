// Decodes a complete WAV file image into the mixer's format through the
// platform's WAV decoding (platform/audio/wav_decoding.h), within the
// limits below.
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
std::unique_ptr<SoundBuffer> decode_wav(const uint8_t* data, size_t size, uint32_t rate, std::string* error);

}  // namespace orva
