// The playing time of a WAV file from its first bytes alone, by the header
// rules the games were written against: a PCM "fmt " chunk straight after
// "RIFF....WAVE", then the "data" chunk, with at most a "fact" chunk between.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orva {

inline constexpr size_t SOUND_HEADER_BYTES = 512;
inline constexpr uint32_t SOUND_LENGTH_EXTRA_MS = 200;

// Milliseconds of sound plus SOUND_LENGTH_EXTRA_MS, or 0 when a check fails
// or a field lies beyond the `size` bytes given. The arithmetic is unsigned
// 32-bit, so very long files wrap around.
uint32_t wav_length_ms(const uint8_t* header, size_t size);

}  // namespace orva
