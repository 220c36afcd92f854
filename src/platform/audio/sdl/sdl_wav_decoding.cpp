// WAV decoding with SDL's WAV loader and one-shot audio converter.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "platform/audio/wav_decoding.h"

namespace orva {

namespace {

struct WavBytes {
  Uint8* data = nullptr;
  Uint32 size = 0;
  ~WavBytes() { SDL_FreeWAV(data); }
};

// The converter works in place in a buffer len_mult times the input.
constexpr uint64_t MAX_CONVERSION_BYTES = uint64_t{1} << 30;

// SDL keeps its error text in storage of the calling thread, which it frees
// only for the threads it starts itself. Sounds are decoded on the VM
// thread, where SDL holds nothing else, so the storage is released before
// each decode returns (the text is copied out first); otherwise every failed
// decode would leave it behind.
struct ThreadStorageRelease {
  ~ThreadStorageRelease() { SDL_TLSCleanup(); }
};

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// SDL's loader allocates a "data" chunk at the size its header declares
// before it notices that the file is shorter. The copy handed to it declares
// no more than the bytes that are there.
void clamp_data_chunk(std::vector<uint8_t>& file) {
  size_t at = 12;  // after "RIFF", the size and "WAVE"
  while (at + 8 <= file.size()) {
    const uint32_t declared = read_le32(&file[at + 4]);
    const size_t present = file.size() - (at + 8);
    if (std::memcmp(&file[at], "data", 4) == 0) {
      if (declared > present) {
        const auto n = static_cast<uint32_t>(present);
        for (int i = 0; i < 4; ++i) file[at + 4 + i] = static_cast<uint8_t>(n >> (8 * i));
      }
      return;
    }
    if (declared > present) return;
    at += 8 + size_t{declared} + (declared & 1);
  }
}

}  // namespace

bool decode_wav_stereo(const uint8_t* data, size_t size, uint32_t rate, uint32_t max_seconds,
                       std::vector<float>& samples, std::string* error) {
  const ThreadStorageRelease release;
  std::vector<uint8_t> file(data, data + size);
  clamp_data_chunk(file);
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return fail(error, SDL_GetError());
  SDL_AudioSpec wav_format{};
  WavBytes pcm;
  if (!SDL_LoadWAV_RW(rw, 1, &wav_format, &pcm.data, &pcm.size))
    return fail(error, std::string("not a playable WAV sound: ") + SDL_GetError());
  const uint32_t in_frame = SDL_AUDIO_BITSIZE(wav_format.format) / 8u * wav_format.channels;
  if (in_frame == 0 || wav_format.freq <= 0 || pcm.size < in_frame) return fail(error, "WAV sound holds no samples");
  const uint64_t in_frames = pcm.size / in_frame;
  if (in_frames > uint64_t{max_seconds} * static_cast<uint64_t>(wav_format.freq))
    return fail(error, "WAV sound too long");

  // SDL's one-shot converter: it keeps the exact length for every rate,
  // where an audio stream fed in large pieces loses frames.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_F32SYS, 2,
                        static_cast<int>(rate)) < 0)
    return fail(error, std::string("cannot convert WAV sound: ") + SDL_GetError());
  const uint64_t in_bytes = in_frames * in_frame;
  const uint64_t work_bytes = in_bytes * static_cast<uint64_t>(cvt.len_mult);
  if (work_bytes > MAX_CONVERSION_BYTES) return fail(error, "WAV sound too long");
  std::vector<Uint8> work(static_cast<size_t>(std::max<uint64_t>(work_bytes, in_bytes)));
  std::memcpy(work.data(), pcm.data, static_cast<size_t>(in_bytes));
  cvt.buf = work.data();
  cvt.len = static_cast<int>(in_bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
    return fail(error, std::string("cannot convert WAV sound: ") + SDL_GetError());
  const size_t out_bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : static_cast<size_t>(in_bytes);
  const size_t frames = out_bytes / (2 * sizeof(float));
  if (frames == 0) return fail(error, "WAV sound holds no samples");

  samples.resize(frames * 2);
  std::memcpy(samples.data(), work.data(), frames * 2 * sizeof(float));
  return true;
}

}  // namespace orva
