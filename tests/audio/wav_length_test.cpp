// The playing time read from a WAV header, and get_sound_length's lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound_player.h"
#include "audio/wav_length.h"
#include "audio_test_files.h"
#include "shell/owned_runtime.h"
#include "support/case_names.h"

namespace orva::test {
namespace {

// A header only: 176400 data bytes announced, none present (the length is
// read from the header alone).
Bytes header_of(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_size, const Bytes& between = {},
                uint16_t tag = 1) {
  // With no samples, the last four bytes are the data chunk's size, here replaced by the announced
  // one. Without chunks in between the header is 44 bytes.
  Bytes b = make_wav(channels, rate, bits, {}, between, tag);
  b.resize(b.size() - 4);
  put_le(b, data_size, 4);
  return b;
}

// A chunk with a zeroed body. The size counts the body alone, so chunk("fact", 4) is 12 bytes
// long.
Bytes chunk(const char* id, uint32_t size) {
  Bytes b;
  put_id(b, id);
  put_le(b, size, 4);
  b.resize(b.size() + size, 0);
  return b;
}

// Takes b by value, so the shared kSecond keeps its ids. WAVE and fmt stand next to each other at
// offset 8 and are written as one; data_at is 36 when no chunk lies between, from 12 bytes of RIFF
// header, 8 of fmt chunk header and 16 of its body.
Bytes with_ids(Bytes b, const char* riff, const char* wavefmt, size_t data_at, const char* data) {
  std::memcpy(b.data(), riff, 4);
  std::memcpy(b.data() + 8, wavefmt, 8);
  std::memcpy(b.data() + data_at, data, 4);
  return b;
}

// expected is in milliseconds; 0 means the header is refused.
struct LengthCase {
  const char* what;
  Bytes header;
  uint32_t expected;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.what; }

class WavLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(WavLength, FollowsTheHeaderRules) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(wav_length_ms(c.header.data(), c.header.size()), c.expected) << c.what;
}

// 44100 frames of 16-bit stereo at 44100 Hz: 1000 ms, 1200 with the extra.
const Bytes kSecond = header_of(2, 44100, 16, 176400);

// A length is data bytes / (channels x (bits / 8)) frames, then frames x 1000 / rate + 200, each
// division dropping its remainder. For 3 bytes of 16-bit mono at 1000 Hz: 1 frame, 1 ms, 201. A
// refused header gives plain 0, without the 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavLength,
    ::testing::Values(
        LengthCase{"one second of 16-bit stereo", kSecond, 1200},
        LengthCase{"a fact chunk is skipped", header_of(2, 44100, 16, 176400, chunk("fact", 4)), 1200},
        LengthCase{"a LIST chunk is refused", header_of(2, 44100, 16, 176400, chunk("LIST", 4)), 0},
        LengthCase{"a fact chunk then a LIST chunk is refused",
                   header_of(2, 44100, 16, 176400, [] {
                     // The fact chunk is one that may be skipped, so the chunk after it must have
                     // its id checked in turn.
                     Bytes b = chunk("fact", 4), l = chunk("LIST", 2);
                     b.insert(b.end(), l.begin(), l.end());
                     return b;
                   }()),
                   0},
        LengthCase{"floating-point format", header_of(2, 44100, 32, 352800, {}, 3), 0},
        LengthCase{"chunk ids in mixed case", with_ids(kSecond, "rIfF", "wAvEFmT ", 36, "DaTa"), 1200},
        LengthCase{"fact in capitals", header_of(2, 44100, 16, 176400, chunk("FACT", 4)), 1200},
        LengthCase{"not RIFF", with_ids(kSecond, "RIFX", "WAVEfmt ", 36, "data"), 0},
        LengthCase{"fmt without its space", with_ids(kSecond, "RIFF", "WAVEfmt_", 36, "data"), 0},
        LengthCase{"8-bit mono at 22050 Hz, half a second", header_of(1, 22050, 8, 11025), 700},
        LengthCase{"frames truncate, then milliseconds", header_of(1, 1000, 16, 3), 201},
        LengthCase{"0 channels", header_of(0, 44100, 16, 176400), 0},
        LengthCase{"bits below 8 make a frame of 0 bytes", header_of(2, 44100, 4, 176400), 0},
        LengthCase{"rate 0", header_of(2, 0, 16, 176400), 0},
        // 0xFFFFFFFF bytes of 8-bit mono: 4294967295 frames x 1000 wraps
        // around to 4294966296, / 8000 = 536870, + 200.
        LengthCase{"the multiplication wraps around", header_of(1, 8000, 8, 0xFFFFFFFFu), 537070},
        LengthCase{"data header cut off", Bytes(kSecond.begin(), kSecond.end() - 2), 0},
        LengthCase{"fmt size pointing past the bytes", [] {
                     Bytes b = kSecond;
                     // The fmt size field, little-endian 0xFFFFFFF0. Added to offset 20 in 32 bits
                     // it would wrap to 4, which looks to lie inside the file.
                     b[16] = 0xF0, b[17] = 0xFF, b[18] = 0xFF, b[19] = 0xFF;
                     return b;
                   }(), 0},
        LengthCase{"fact size pointing past the bytes", header_of(2, 44100, 16, 176400, [] {
                     Bytes b;
                     put_id(b, "fact");
                     put_le(b, 0xFFFFFFF0u, 4);
                     return b;
                   }()), 0},
        LengthCase{"too short for the fields", Bytes(kSecond.begin(), kSecond.begin() + 30), 0}),
    orva::test::WhatName{});

TEST(GetSoundLength, FindsTheFileInAnyCaseAndPrefersTheDataFolder) {
  TempFolder res, data;
  OwnedRuntime rt;
  rt.files.folders.resource_folder = res.path();
  rt.files.folders.data_folder = data.path();
  res.write("sounds/Boom.WAV", header_of(2, 44100, 16, 176400));
  EXPECT_EQ(get_sound_length(rt, "SOUNDS\\boom"), 1200u);
  EXPECT_EQ(get_sound_length(rt, "sounds/missing"), 0u);
  // Both folders now hold a match of different length, so 700 rather than 1200 shows which file
  // was read.
  data.write("Sounds/BOOM.wav", header_of(1, 22050, 8, 11025));
  EXPECT_EQ(get_sound_length(rt, "sounds/boom"), 700u);
}

}  // namespace
}  // namespace orva::test
