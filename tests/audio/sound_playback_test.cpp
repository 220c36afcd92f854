// The current sound: replacement, no_interrupt, missing and malformed files,
// and what the mixer actually outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/sound_player.h"
#include "audio/wav_decoder.h"
#include "audio_runtime.h"

namespace orva::test {
namespace {

// `frames` frames of a 16-bit mono ramp at `rate`.
Bytes ramp_wav(uint32_t frames, uint32_t rate = RATE) {
  std::vector<int16_t> s(frames);
  for (uint32_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(100 + 7 * static_cast<int>(i % 4000));
  return make_wav(1, rate, 16, pcm16(s));
}

class SoundPlayback : public ::testing::Test {
 protected:
  void play(const Bytes& wav, bool no_interrupt = false) {
    play_sound_memory(a.rt, wav.data(), static_cast<int64_t>(wav.size()), no_interrupt);
  }
  bool playing() { return sound_is_playing(a.rt); }
  AudioRuntime a;
  LogCapture log;  // after the start-up's own lines
};

TEST_F(SoundPlayback, SoundEndsAfterItsFramesAreRendered) {
  play(ramp_wav(1000));
  EXPECT_TRUE(playing());
  a.audio().pump(999);
  EXPECT_TRUE(playing());
  a.audio().pump(1);
  EXPECT_FALSE(playing());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SoundPlayback, NoInterruptIgnoresTheNewSoundWhileOnePlays) {
  play(ramp_wav(4000));
  a.audio().pump(100);
  play(ramp_wav(100000), /*no_interrupt=*/true);
  // The first sound goes on: it ends after its own 4000 frames.
  a.audio().pump(3900);
  EXPECT_FALSE(playing());
  // Once nothing plays, the flag does not stop a new sound.
  play(ramp_wav(1000), true);
  EXPECT_TRUE(playing());
}

TEST_F(SoundPlayback, WithoutNoInterruptTheNewSoundReplacesTheOld) {
  play(ramp_wav(4000));
  a.audio().pump(100);
  play(ramp_wav(100000));
  a.audio().pump(3900);
  EXPECT_TRUE(playing());  // the second, longer sound
}

TEST_F(SoundPlayback, PlayFileReplacesTheCurrentSoundFoundInAnyCase) {
  a.resources.write("Sfx/Click.wav", ramp_wav(100000));
  play(ramp_wav(1000));
  play_sound_file(a.rt, "SFX\\CLICK");
  a.audio().pump(2000);
  EXPECT_TRUE(playing());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SoundPlayback, MissingFileEndsThePreviousSoundAndLogsOneLine) {
  play(ramp_wav(100000));
  play_sound_file(a.rt, "nowhere");
  EXPECT_FALSE(playing());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("nowhere.WAV"), std::string::npos);
}

TEST_F(SoundPlayback, NegativeLengthPlaysNothing) {
  const Bytes wav = ramp_wav(1000);
  play_sound_memory(a.rt, wav.data(), -5, false);
  EXPECT_FALSE(playing());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SoundPlayback, NamesCannotLeaveTheResourceFolder) {
  a.data.write("escape.WAV", ramp_wav(1000));
  const std::string up = "../" + a.data.path().substr(a.data.path().rfind('/', a.data.path().size() - 2) + 1);
  play_sound_file(a.rt, up + "escape");
  EXPECT_FALSE(playing());
}

struct MalformedCase {
  const char* what;
  Bytes bytes;
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

Bytes cut(Bytes b, size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}
Bytes patched(Bytes b, size_t at, std::initializer_list<uint8_t> v) {
  for (uint8_t x : v) b[at++] = x;
  return b;
}

class MalformedWav : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedWav, PlaysNothingAndLogsOneLine) {
  AudioRuntime a;
  LogCapture log;  // after the start-up's own lines
  // Something plays before: the failed sound still ends it.
  const Bytes good = ramp_wav(100000);
  play_sound_memory(a.rt, good.data(), static_cast<int64_t>(good.size()), false);
  const Bytes& b = GetParam().bytes;
  play_sound_memory(a.rt, b.data(), static_cast<int64_t>(b.size()), false);
  a.audio().pump(100);
  EXPECT_FALSE(sound_is_playing(a.rt)) << GetParam().what;
  EXPECT_EQ(log.lines().size(), 1u) << GetParam().what;
  // A file of the same bytes fails the same way.
  a.resources.write("bad.WAV", b);
  play_sound_file(a.rt, "bad");
  EXPECT_FALSE(sound_is_playing(a.rt)) << GetParam().what;
  EXPECT_EQ(log.lines().size(), 2u) << GetParam().what;
  // Played again, the file is not said again; another file is.
  play_sound_file(a.rt, "bad");
  play_sound_file(a.rt, "BAD");
  EXPECT_EQ(log.lines().size(), 2u) << GetParam().what;
  a.resources.write("worse.WAV", b);
  play_sound_file(a.rt, "worse");
  EXPECT_EQ(log.lines().size(), 3u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedWav,
    ::testing::Values(MalformedCase{"empty", {}}, MalformedCase{"RIFF alone", {'R', 'I', 'F', 'F'}},
                      MalformedCase{"cut inside the fmt chunk", cut(ramp_wav(100), 30)},
                      MalformedCase{"no samples", make_wav(1, RATE, 16, {})},
                      MalformedCase{"0 channels", make_wav(0, RATE, 16, pcm16({1, 2, 3, 4}))},
                      MalformedCase{"rate 0", make_wav(1, 0, 16, pcm16({1, 2, 3, 4}))},
                      MalformedCase{"12 bits a sample", make_wav(1, RATE, 12, pcm16({1, 2, 3, 4}))},
                      MalformedCase{"fmt size beyond the file", patched(ramp_wav(100), 16, {0xFF, 0xFF, 0xFF, 0x7F})},
                      MalformedCase{"unknown format tag", make_wav(1, RATE, 16, pcm16({1, 2, 3, 4}), {}, 0x1234)},
                      MalformedCase{"not a WAV at all", Bytes(300, 0xA5)}),
    [](const auto& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// A data chunk announcing more bytes than the file holds plays the samples
// that are there, and no more.
TEST(WavDecoding, DataSizeBeyondTheFileIsNotTrusted) {
  Bytes wav = make_wav(1, RATE, 16, pcm16(std::vector<int16_t>(500, 1000)));
  wav[40] = 0xF0, wav[41] = 0xFF, wav[42] = 0xFF, wav[43] = 0x7F;
  std::string error;
  const auto sound = decode_wav(wav.data(), wav.size(), RATE, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->frames(), 500u);
}

// What reaches the output: the recorded file holds silence, then exactly the
// sound's samples on both channels from the frame where it started.
TEST(SoundRecording, RecordedOutputEqualsTheSoundAtItsStartFrame) {
  TempFolder out;
  const std::string path = out.path() + "mix.wav";
  std::vector<int16_t> samples(3000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<int>(i * 37 % 60000) - 30000);
  {
    AudioRuntime a(path);
    a.audio().pump(1000);
    const Bytes wav = make_wav(1, RATE, 16, pcm16(samples));
    play_sound_memory(a.rt, wav.data(), static_cast<int64_t>(wav.size()), false);
    a.audio().pump(5000);
    a.audio().drain();
  }
  const Bytes file = read_bytes(path);
  ASSERT_EQ(file.size(), 44u + 6000 * 4);
  EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
  auto sample = [&](size_t frame, int ch) {
    const size_t at = 44 + frame * 4 + ch * 2;
    return static_cast<int16_t>(file[at] | file[at + 1] << 8);
  };
  for (size_t f = 0; f < 6000; ++f) {
    const int16_t expect = f >= 1000 && f < 4000 ? samples[f - 1000] : 0;
    ASSERT_EQ(sample(f, 0), expect) << "frame " << f;
    ASSERT_EQ(sample(f, 1), expect) << "frame " << f;
  }
}

TEST(SoundRecording, VolumeAndMuteScaleTheOutput) {
  TempFolder out;
  const std::string path = out.path() + "mix.wav";
  {
    AudioRuntime a(path);
    const Bytes wav = make_wav(1, RATE, 16, pcm16(std::vector<int16_t>(300, 20000)));
    a.audio().set_volume(50);
    play_sound_memory(a.rt, wav.data(), static_cast<int64_t>(wav.size()), false);
    a.audio().pump(100);
    a.audio().set_mute(true);
    a.audio().pump(100);
    a.audio().set_mute(false);
    a.audio().set_volume(250);  // taken as 100
    a.audio().pump(100);
    a.audio().drain();
  }
  const Bytes file = read_bytes(path);
  ASSERT_EQ(file.size(), 44u + 300 * 4);
  auto left = [&](size_t frame) { return static_cast<int16_t>(file[44 + frame * 4] | file[45 + frame * 4] << 8); };
  EXPECT_EQ(left(50), 10000);
  EXPECT_EQ(left(150), 0);
  EXPECT_EQ(left(250), 20000);
}

// Decoding covers the common PCM forms and converts rate and channels.
struct FormatCase {
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
};
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.channels << " channels, " << c.rate << " Hz, " << c.bits << " bits";
}

class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DecodeToTheMixerRateInStereo) {
  const FormatCase c = GetParam();
  const uint32_t frames = c.rate / 10;  // 100 ms
  Bytes data;
  for (uint32_t i = 0; i < frames; ++i)
    for (int ch = 0; ch < c.channels; ++ch) {
      // A constant half-scale level.
      if (c.bits == 8)
        data.push_back(192);
      else
        put_le(data, 16384, 2);
    }
  std::string error;
  const auto sound = decode_wav(make_wav(c.channels, c.rate, c.bits, data).data(),
                                make_wav(c.channels, c.rate, c.bits, data).size(), RATE, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_NEAR(sound->frames(), RATE / 10, RATE / 100);
  const float mid_left = sound->samples[sound->frames()];  // a frame in the middle
  const float mid_right = sound->samples[sound->frames() + 1];
  EXPECT_NEAR(mid_left, 0.5f, 0.01f);
  EXPECT_NEAR(mid_right, 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WavFormats,
                         ::testing::Values(FormatCase{1, 44100, 16}, FormatCase{2, 44100, 16}, FormatCase{1, 22050, 8},
                                           FormatCase{2, 11025, 8}, FormatCase{2, 48000, 16}, FormatCase{1, 8000, 16}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           const FormatCase& f = info.param;
                           return std::to_string(f.channels) + "_channels_" + std::to_string(f.rate) + "_Hz_" +
                                  std::to_string(f.bits) + "_bits";
                         });

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

// Every prefix of a small WAV file, and the file with each header byte
// inverted, decodes or fails without reading past the bytes (the
// sanitizers watch) and never yields more frames than the data holds.
TEST(WavDecoding, EveryCutAndEveryFlippedHeaderByteIsSafe) {
  std::vector<int16_t> s(64, 1234);
  Bytes between;
  put_id(between, "fact");
  put_le(between, 4, 4);
  put_le(between, 64, 4);
  const Bytes whole = make_wav(1, RATE, 16, pcm16(s), between);
  std::string error;
  for (size_t n = 0; n <= whole.size(); ++n) {
    const auto sound = decode_wav(whole.data(), n, RATE, &error);
    if (sound) {
      EXPECT_LE(sound->frames(), 64u) << "cut at " << n;
    }
  }
  for (size_t i = 0; i < 56; ++i) {
    Bytes b = whole;
    b[i] ^= 0xFF;
    const auto sound = decode_wav(b.data(), b.size(), RATE, &error);
    // A changed rate or width may stretch the samples, within bounds.
    if (sound) {
      EXPECT_LE(sound->frames(), uint64_t{MAX_SOUND_SECONDS} * RATE) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace orva::test
