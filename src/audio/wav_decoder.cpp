/*
 * Checks the size of a WAV image, then lets the platform decoder fill a new SoundBuffer; a refusal
 * comes back as null with its reason.
 */
#include "audio/wav_decoder.h"

#include <new>
#include <utility>

#include "platform/audio/wav_decoding.h"

namespace orva {

namespace {

std::unique_ptr<SoundBuffer> fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return nullptr;
}

}  // namespace

std::unique_ptr<SoundBuffer> decode_wav(const uint8_t* data, size_t size, uint32_t rate, std::string* error) {
  if (size == 0 || data == nullptr) return fail(error, "no sound data");
  if (size > MAX_WAV_BYTES) return fail(error, "sound data too large");
  try {
    auto sound = std::make_unique<SoundBuffer>();
    if (!decode_wav_stereo(data, size, rate, MAX_SOUND_SECONDS, sound->samples, error)) return nullptr;
    return sound;
  } catch (const std::bad_alloc&) {
    // Decoded samples can need far more memory than the image, so running out becomes an ordinary
    // failure instead of an exception in the caller.
    return fail(error, "no memory to decode the WAV sound");
  }
}

}  // namespace orva
