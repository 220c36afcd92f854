// Files beyond what a loader reads: the size is checked before anything is
// read, so a huge file (sparse here, costing no disk) fails its load at
// once, with one log line naming it; a file that cannot be sized (a device)
// is cut off at the limit; a refused allocation fails the load and never the
// process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../files/game_folders.h"
#include "address_space_limit.h"
#include "audio/audio_resources.h"
#include "audio/midi_file.h"
#include "audio/wav_decoder.h"
#include "files/bounded_read.h"
#include "graphics/font_file_load.h"
#include "graphics/picture_load.h"
#include "services/settings_operations.h"
#include "shell/startup.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

using test::SANITIZED;
using test::with_address_space_limit;

// A file of `size` bytes that starts with `head` and is a hole after it.
void write_sparse(const std::string& path, const std::string& head, uint64_t size) {
  test::GameFolders::write(path, head);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

std::string u32le(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// The headers of a 24-bit BMP file of `size` bytes whose pixels (zeros) fill
// it: a picture that loads when its file is read whole.
std::string bmp_head_for_size(uint64_t size) {
  const uint32_t width = 4096;  // rows of 12288 bytes, no padding
  const uint32_t height = static_cast<uint32_t>((size - 54) / (3 * width));
  std::string h = "BM" + u32le(static_cast<uint32_t>(size)) + u32le(0) + u32le(54) + u32le(40) + u32le(width) +
                  u32le(height) + std::string("\x01\x00\x18\x00", 4) + u32le(0) + u32le(0);
  h.resize(54, '\0');
  return h;
}

// An image header whose image is the header alone: it loads from any file
// at least 20 bytes long.
std::string image_head() { return std::string("ZUBO\x42\x00\x05\x00", 8) + u32le(20) + u32le(0x1000) + u32le(0x1000); }

class ResourceLimits : public test::RuntimeFixture {
 protected:
  ResourceLimits() { runtime().files.folders = g.fs.folders; }
  test::GameFolders g;
};

// Each loader with a file one byte over its limit. Read whole, every one of
// these files would load.
TEST_F(ResourceLimits, EachLoaderRefusesAFileOverItsLimit) {
  struct Case {
    const char* what;
    std::string path;
    std::string head;
    uint64_t size;  // one byte over the limit
    bool logged;    // the refusal names the file in the log
    std::function<bool(Runtime&)> loads;
  };
  const Case cases[] = {
      {"picture", g.res("IMAGES/sky.bmp"), bmp_head_for_size(MAX_PICTURE_FILE_BYTES), MAX_PICTURE_FILE_BYTES + 1, true,
       [](Runtime& rt) { return picture_load(rt, "sky", 2) != 0; }},
      {"fonts file", g.res("fonts"), std::string(2, '\0'), MAX_FONT_FILE_BYTES + 1, true,
       [](Runtime& rt) { return font_file_load(rt) == FontFileStatus::Loaded; }},
      {"settings file", g.data("Game.settings"), "[a]  0x00000000=", MAX_SETTINGS_FILE_BYTES + 1, true,
       [](Runtime& rt) {
         SettingsText s;
         const int32_t status = settings_load(s, rt.files, "Game.settings");
         return status != SETTINGS_SHORT_OR_NO_MEMORY;
       }},
      {"program image", g.res("main.zb"), image_head(), MAX_IMAGE_FILE_BYTES + 1, true,
       [](Runtime& rt) { return load_program_image(rt); }},
  };
  for (const Case& c : cases) {
    // At its limit the file loads.
    write_sparse(c.path, c.head, c.size - 1);
    EXPECT_TRUE(c.loads(runtime())) << c.what << " at its limit";
    ASSERT_EQ(::truncate(c.path.c_str(), static_cast<off_t>(c.size)), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.loads(runtime())) << c.what;
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.logged) {
      EXPECT_NE(log.find(c.path), std::string::npos) << c.what << ": " << log;
    }
    if (c.path.ends_with("main.zb")) {
      EXPECT_NE(log.find("Error allocating .ZB memory"), std::string::npos) << log;
    }
    std::remove(c.path.c_str());
  }
}

// The reads of the sound and music loaders.
TEST_F(ResourceLimits, SoundAndMusicReadsStopAtTheirLimits) {
  for (const auto& [path, limit] :
       {std::pair{g.res("boom.wav"), MAX_WAV_BYTES}, std::pair{g.res("Music/theme.mid"), MAX_MIDI_BYTES}}) {
    write_sparse(path, "RIFF", limit + 1);
    std::string error;
    EXPECT_FALSE(read_audio_file(path, limit, &error)) << path;
    EXPECT_NE(error.find("is larger than"), std::string::npos) << error;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(limit)), 0);
    const auto bytes = read_audio_file(path, limit, &error);
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(bytes->size(), limit);
  }
}

struct ReadCase {
  const char* what;
  std::string path;  // empty: a file of `size` bytes made by the test
  uint64_t size;
  size_t limit;
  ReadStatus status;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class BoundedReadCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BoundedReadCase, GivesTheWholeFileOrSaysWhyNot) {
  const ReadCase& c = GetParam();
  test::GameFolders g;
  std::string path = c.path;
  if (path.empty()) {
    path = g.res("file");
    write_sparse(path, "x", c.size);
  }
  const BoundedRead r = read_bounded(path, c.limit);
  EXPECT_EQ(r.status, c.status);
  if (c.status == ReadStatus::Ok) {
    EXPECT_EQ(r.bytes.size(), c.size);
  } else {
    EXPECT_TRUE(r.bytes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BoundedReadCase,
                         ::testing::Values(ReadCase{"empty", "", 0, 16, ReadStatus::Ok},
                                           ReadCase{"at the limit", "", 1000, 1000, ReadStatus::Ok},
                                           ReadCase{"one byte over", "", 1001, 1000, ReadStatus::TooLarge},
                                           ReadCase{"a sparse 4 GiB file", "", uint64_t{4} << 30,
                                                    MAX_PICTURE_FILE_BYTES, ReadStatus::TooLarge},
                                           ReadCase{"an endless device", "/dev/zero", 0, 1 << 20, ReadStatus::TooLarge},
                                           ReadCase{"missing", "/nonexistent/file", 0, 16, ReadStatus::CannotOpen},
                                           ReadCase{"a folder", "/", 0, 16, ReadStatus::ReadFailed}));

// A 4 GiB file named as a picture, as the image and as a sound, with less
// memory to spare than the file holds: each load fails and the process
// lives on. Loaders that read whole files used to end in std::bad_alloc.
TEST_F(ResourceLimits, AHugeFileUnderAMemoryCapFailsItsLoadNotTheProcess) {
  if (SANITIZED) GTEST_SKIP() << "an address-space limit starves the sanitizer's own mappings";
  const uint64_t huge = uint64_t{4} << 30;
  write_sparse(g.res("IMAGES/huge.bmp"), bmp_head_for_size(MAX_PICTURE_FILE_BYTES), huge);
  write_sparse(g.res("main.zb"), image_head(), huge);
  Runtime& rt = runtime();
  const int status = with_address_space_limit(size_t{512} << 20, [&rt]() -> int {
    if (picture_load(rt, "huge", 2) != 0) return 1;
    if (load_program_image(rt)) return 2;
    // What is left of the cap is less than a decoder's copy of a sound at
    // its limit and the converted samples.
    std::vector<uint8_t> wav(MAX_WAV_BYTES, 0);
    std::memcpy(wav.data(), "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data", 40);
    const uint32_t data_bytes = MAX_WAV_BYTES - 44;
    std::memcpy(wav.data() + 40, &data_bytes, 4);
    std::string error;
    if (decode_wav(wav.data(), wav.size(), 96000, &error)) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orva
