/*
 * Checks the image loader at two levels: bytes loaded straight into a fresh Machine, and a main.zb
 * file loaded through an OwnedRuntime. Both take their input from one builder that writes a
 * 20-byte header and a body, so a test names just the fields it changes. The byte-level tests
 * check the returned status and, for good images, the resulting memory layout. The file-level
 * tests capture standard error around the load and check its messages along with the success flag.
 */
#include "vm/image_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "shell/owned_runtime.h"
#include "shell/startup.h"
#include "support/case_names.h"

namespace orva {
namespace {

struct HeaderFields {
  const char* magic = "ZUBO";
  uint16_t format = 0x0042;
  uint8_t major = 5, minor = 0;
  uint32_t image_size = 0;  // 0: the bytes given
  uint32_t zero_area = 16;
  uint32_t stack_area = 16;
};

// A file: the header, then `body`.
std::vector<uint8_t> image_file(const HeaderFields& h, const std::vector<uint8_t>& body = {}) {
  std::vector<uint8_t> f(20 + body.size());
  // Copies exactly four bytes and looks for no terminator, so a magic such as "MZ\0\0" works, but
  // a shorter one would be read past its end.
  std::memcpy(f.data(), h.magic, 4);
  f[4] = h.format & 0xFF;
  f[5] = h.format >> 8;
  f[6] = h.major;
  f[7] = h.minor;
  // An override changes the size field alone, not the bytes built: image_size 64 with a 3-byte
  // body gives a 23-byte file that claims 64.
  const uint32_t size = h.image_size ? h.image_size : static_cast<uint32_t>(20 + body.size());
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(8, size);
  put32(12, h.zero_area);
  put32(16, h.stack_area);
  std::copy(body.begin(), body.end(), f.begin() + 20);
  return f;
}

struct LoadCase {
  const char* what;
  HeaderFields header;
  std::vector<uint8_t> body;
  LoadStatus status;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in LoadCase's namespace;
// failures then print the case's name instead of raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class LoadStatusTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadStatusTable, GivesTheStatus) {
  const LoadCase& c = GetParam();
  Machine m;
  EXPECT_EQ(load_image_bytes(m, image_file(c.header, c.body)), c.status) << c.what;
}

HeaderFields version(uint8_t major, uint8_t minor) {
  HeaderFields h;
  h.major = major;
  h.minor = minor;
  return h;
}

// The major number decides first: 4.9 loads although its minor is above 0, while 5.1 is refused.
// In the last case 20 + 0xFFFFFF00 + 0x1000 is 0x100000F14, which cut to 32 bits would pass for
// 0xF14 bytes.
INSTANTIATE_TEST_SUITE_P(
    Headers, LoadStatusTable,
    ::testing::Values(LoadCase{"version 5.0", version(5, 0), {}, LoadStatus::Ok},
                      LoadCase{"version 4.9", version(4, 9), {}, LoadStatus::Ok},
                      LoadCase{"version 0.0", version(0, 0), {}, LoadStatus::Ok},
                      LoadCase{"version 5.1", version(5, 1), {}, LoadStatus::TooNew},
                      LoadCase{"version 6.0", version(6, 0), {}, LoadStatus::TooNew},
                      LoadCase{"wrong magic", HeaderFields{.magic = "ZUBA"}, {}, LoadStatus::NotImage},
                      LoadCase{"format 0x0043", HeaderFields{.format = 0x43}, {}, LoadStatus::NotImage},
                      LoadCase{"body cut short", HeaderFields{.image_size = 64}, {1, 2, 3}, LoadStatus::BodyShort},
                      LoadCase{"sizes beyond 32 bits",
                               HeaderFields{.zero_area = 0xFFFFFF00u, .stack_area = 0x1000},
                               {},
                               LoadStatus::NoMemory}),
    orva::test::WhatName{});

TEST(ImageLoader, AHeaderShorterThanTwentyBytesIsAReadError) {
  Machine m;
  std::vector<uint8_t> f = image_file({});
  f.resize(19);
  EXPECT_EQ(load_image_bytes(m, f), LoadStatus::HeaderShort);
}

TEST(ImageLoader, LaysOutImageZeroAreaAndStack) {
  Machine m;
  std::vector<uint8_t> body(0x60, 0xAB);
  // A body offset is the address minus the 20 header bytes, so address 0x48 is body[52]. The bytes
  // 34 12 00 00 read back as 0x1234.
  body[0x48 - 20] = 0x34;  // the EntryVector word of event 72
  body[0x48 - 20 + 1] = 0x12;
  body[0x48 - 20 + 2] = 0;
  body[0x48 - 20 + 3] = 0;
  std::vector<uint8_t> file = image_file(HeaderFields{.zero_area = 8, .stack_area = 0}, body);
  const std::vector<uint8_t> trailing = {0xEE, 0xEE, 0xEE, 0xEE};
  // The size field was already set to 116, so these bytes are outside the image. Copying them too
  // would put 0xEE at 116 to 119, inside the zero area checked below.
  file.insert(file.end(), trailing.begin(), trailing.end());  // past the image size

  ASSERT_EQ(load_image_bytes(m, file), LoadStatus::Ok);
  const uint32_t image_size = 20 + 0x60;
  EXPECT_EQ(std::memcmp(m.memory.at(0), file.data(), 20), 0) << "the header as read";
  EXPECT_EQ(m.memory.load<uint32_t>(0x48), 0x1234u);
  for (uint32_t a = image_size; a < image_size + 8; ++a) EXPECT_EQ(m.memory.load<uint8_t>(a), 0) << a;
  EXPECT_EQ(m.image.stack_base, image_size + 8);
  EXPECT_EQ(m.image.saved_fp, image_size + 8);
  EXPECT_EQ(m.image.saved_sp, image_size + 8);
  EXPECT_EQ(m.image.total_size, image_size + 8) << "no stack area: memory ends at the zero area";
  EXPECT_EQ(m.memory.size(), image_size + 8);
  EXPECT_EQ(m.blocks.count(), 1u);
  EXPECT_EQ(m.blocks.resolve(0, 0x48, 4), m.memory.at(0x48)) << "VM memory is block 0";
}

TEST(ImageLoader, AnImageSizeBelowTheHeaderIsTakenAsTheHeaderAlone) {
  Machine m;
  // With no zero area the stack base shows the image size used: 20, not the claimed 4.
  ASSERT_EQ(load_image_bytes(m, image_file(HeaderFields{.image_size = 4, .zero_area = 0, .stack_area = 0})),
            LoadStatus::Ok);
  EXPECT_EQ(m.image.stack_base, 20u);
}

// The loader as start-up runs it: "main.zb" in the resource folder, found
// whatever the case of its name, with the loader's messages.
class ProgramImageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/orva-loader-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    rt_ = std::make_unique<OwnedRuntime>();
    rt_->files.folders.resource_folder = dir_ + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a load reads it. Opening truncates, so a loop can replace main.zb for each case.
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Loads and returns what was shown to the user.
  std::string load(bool& ok) {
    ::testing::internal::CaptureStderr();
    ok = load_program_image(*rt_);
    return ::testing::internal::GetCapturedStderr();
  }
  std::string dir_;
  std::unique_ptr<OwnedRuntime> rt_;
};

TEST_F(ProgramImageFile, MissingImageShowsNotFound) {
  // Starts as the opposite of the expected result, so the check below also proves that the load
  // set it.
  bool ok = true;
  EXPECT_NE(load(ok).find(".ZB file not found"), std::string::npos);
  EXPECT_FALSE(ok);
}

TEST_F(ProgramImageFile, FailuresShowTheirMessages) {
  struct Case {
    std::vector<uint8_t> file;
    const char* message;
  };
  std::vector<uint8_t> short_header = image_file({});
  short_header.resize(10);
  const Case cases[] = {
      {short_header, "Error reading .ZB file"},
      {image_file(HeaderFields{.magic = "MZ\0\0"}), "Not a .ZB file"},
      {image_file(version(5, 1)), "This .ZB file requires a newer ORVA.EXE"},
      {image_file(HeaderFields{.zero_area = 0xFFFFFFF0u}), "Error allocating .ZB memory"},
  };
  for (const Case& c : cases) {
    write("main.zb", c.file);
    bool ok = true;
    EXPECT_NE(load(ok).find(c.message), std::string::npos) << c.message;
    EXPECT_FALSE(ok) << c.message;
  }
}

// A body cut short: the line says which file and by how much, and the box
// (here on standard error) shows the read's message with the same line.
TEST_F(ProgramImageFile, AShortBodySaysWhichFileIsCutShortThenShowsTheReadMessage) {
  write("main.zb", image_file(HeaderFields{.image_size = 100}, {1, 2, 3}));
  bool ok = true;
  const std::string line = dir_ + "/main.zb: cut short: the image has 100 bytes, the file 23";
  // The whole output is compared, so an extra line fails too. The line break inside the message
  // appears as a backslash and an n; the real newlines end the two printed lines.
  EXPECT_EQ(load(ok), "orva: " + line + "\norva: message: Error reading .ZB file\\n" + line + "\n");
  EXPECT_FALSE(ok);
}

TEST_F(ProgramImageFile, TheNameIsFoundWhateverItsCase) {
  write("MAIN.ZB", image_file({}, {0, 0, 0, 0}));
  bool ok = false;
  load(ok);
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace orva
