// WAV files: the header rules of the sound-length query (on the first
// 512 bytes, as the service reads them, and on the whole input) and the
// decoder that turns a WAV image into the mixer's samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/wav_decoder.h"
#include "audio/wav_length.h"

using namespace orva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wav_length_ms(data, std::min(size, SOUND_HEADER_BYTES));
  wav_length_ms(data, size);
  std::string error;
  const auto sound = decode_wav(data, size, 44100, &error);
  if (sound && sound->samples.size() % 2 != 0) __builtin_trap();  // stereo frames
  if (sound && sound->frames() > uint64_t{MAX_SOUND_SECONDS} * 44100 + 44100) __builtin_trap();
  return 0;
}
