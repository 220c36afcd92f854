// Decoding a complete WAV file image into interleaved 32-bit float stereo at
// a given rate: PCM 8/16/32-bit, float, and the ADPCM and companded forms
// the decoder knows, any channel count it converts, any rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orva {

// Fills `samples` (2 per frame) and returns true, or returns false with a
// description in `error` when the bytes are not a playable WAV image or the
// sound is longer than `max_seconds`. The length is checked before the
// sound is converted, so a refused sound never takes the memory of its
// conversion. Throws std::bad_alloc when memory runs out.
bool decode_wav_stereo(const uint8_t* data, size_t size, uint32_t rate, uint32_t max_seconds,
                       std::vector<float>& samples, std::string* error);

}  // namespace orva
