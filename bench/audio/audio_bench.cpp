// The cost of mixing (what the audio thread pays per buffer) and of
// decoding a sound (what play_sound_* pays on the VM thread).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/audio_system.h"
#include "audio/music_player.h"
#include "audio/sound_player.h"
#include "audio/wav_decoder.h"
#include "shell/owned_runtime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first, the order of RIFF number fields: le(b, 0x0102, 2)
// adds 02, then 01.
void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The same, highest byte first, as MIDI files store numbers: be(b, 480, 2) adds 01, then E0.
void be(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Takes four characters and no terminator, so a shorter tag must be padded, as "fmt " is.
void id(Bytes& b, const char* s) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
}

Bytes wav(uint16_t channels, uint32_t rate, uint32_t frames) {
  Bytes b;
  id(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36, plus the 16-bit samples.
  le(b, 36 + frames * channels * 2, 4);
  id(b, "WAVE");
  id(b, "fmt ");
  le(b, 16, 4);
  le(b, 1, 2);
  le(b, channels, 2);
  le(b, rate, 4);
  le(b, rate * channels * 2, 4);
  le(b, channels * 2, 2);
  le(b, 16, 2);
  id(b, "data");
  le(b, frames * channels * 2, 4);
  // A ramp in steps of 97 that wraps at 16384, so no sample is negative.
  for (uint32_t i = 0; i < frames * channels; ++i) le(b, static_cast<uint16_t>((i * 97) & 0x3FFF), 2);
  return b;
}

// Eight channels holding chords for a minute.
Bytes busy_piece() {
  Bytes t;
  for (int ch = 0; ch < 8; ++ch)
    for (int k = 0; k < 4; ++k)
      t.insert(t.end(), {0x00, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(40 + ch * 5 + k * 4), 90});
  // The delta bytes 83 E1 00 carry seven bits each: 3 * 16384 + 97 * 128 = 61568 ticks. At 480
  // ticks a beat and MIDI's default 120 beats a minute that is about 64 seconds. Only note 40 of
  // channel 0 is released; the others sound until the track ends.
  t.insert(t.end(), {0x83, 0xE1, 0x00, 0x80, 40, 0});  // a long delta, one release
  t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
  Bytes b;
  id(b, "MThd");
  be(b, 6, 4);
  be(b, 0, 2);
  be(b, 1, 2);
  be(b, 480, 2);
  id(b, "MTrk");
  be(b, static_cast<uint32_t>(t.size()), 4);
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

void BM_MixSoundAndMusic(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orva-audio-bench";
  std::filesystem::create_directories(dir / "Music");
  const Bytes piece = busy_piece();
  std::ofstream(dir / "Music" / "busy.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));

  orva::AudioOptions o;
  o.driver = orva::AudioDriver::Manual;  // the soundfont is found as at start-up
  orva::OwnedRuntime rt;
  orva::start_audio(rt, o);
  // Waiting here keeps the load out of the timed loop.
  rt.audio.system->wait_for_soundfont();
  // Must be set before play_music, which is given only the bare name "busy".
  rt.files.folders.resource_folder = dir.string() + "/";
  orva::play_music(rt, "busy");
  const Bytes sound = wav(2, 44100, 44100 * 60);
  orva::play_sound_memory(rt, sound.data(), static_cast<int64_t>(sound.size()), false);

  // Two floats a frame for 1024 frames, the largest Arg below; a larger Arg needs a larger buffer.
  std::vector<float> out(2 * 1024);
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    rt.audio.system->mixer().render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  orva::end_audio(rt);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MixSoundAndMusic)->Arg(256)->Arg(1024);

void BM_DecodeWav(benchmark::State& state) {
  const uint32_t rate = static_cast<uint32_t>(state.range(0));
  const Bytes bytes = wav(1, rate, rate);  // one second of mono
  for (auto _ : state) {
    std::string error;
    auto s = orva::decode_wav(bytes.data(), bytes.size(), 44100, &error);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_DecodeWav)->Arg(22050)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
