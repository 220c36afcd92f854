// Resources that are missing or damaged: every loader answers with its
// failure value (0 for a bitmap handle or a length, -1 for a file handle)
// and nothing else changes; no table slot stays taken.
#include <gtest/gtest.h>

#include <string>

#include "../files/game_folders.h"
#include "audio/sound_services.h"
#include "dispatch/service_numbers.h"
#include "files/file_table.h"
#include "graphics/bitmap.h"
#include "graphics/font_file_load.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

constexpr uint32_t NAME_AT = 0x1000;
constexpr uint32_t TEXT_AT = 0x2000;

// A damaged copy of each kind of resource, under the names the cases use.
void write_damaged_resources(const test::GameFolders& g) {
  test::GameFolders::write(g.res("short.bmp"), std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14));
  test::GameFolders::write(g.res("cut.jpg"), std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
  test::GameFolders::write(g.res("bad.wav"), "RIFF\x04\0\0\0WAVE");
  test::GameFolders::write(g.res("Music/bad.mid"), "MThd\0\0\0\x06\0");
}

struct MissingCase {
  const char* label;
  uint8_t service;
  const char* name;
  uint8_t flags;        // B[EE] for pictures and files
  uint8_t selector;     // B[EF]: the name's segment selector, or the sound service's selector
  uint32_t result_reg;  // where the failure value appears
  uint32_t expected;
  uint16_t mode = OPEN_READ;  // W[8E] for files
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.label; }

class MissingResource : public test::RuntimeFixture, public ::testing::WithParamInterface<MissingCase> {
 protected:
  MissingResource() {
    runtime().files.folders = g.fs.folders;
    write_damaged_resources(g);
    runtime().services.add(sound_service_rows());
  }
  test::GameFolders g;
};

TEST_P(MissingResource, GivesItsFailureValueAndTakesNoSlot) {
  const MissingCase& c = GetParam();
  put_vm_text(NAME_AT, c.name);
  regs().set_d(0x3C, NAME_AT);
  regs().set_b(0xEE, c.flags);
  regs().set_b(0xEF, c.selector);
  regs().set_w(0x8E, c.mode);
  regs().set_d(c.result_reg, 0x12345678);
  call(c.service);
  EXPECT_EQ(regs().d(c.result_reg), c.expected);
  const BitmapTable& table = runtime().graphics.bitmaps;
  for (uint32_t h = 1; h < MAX_BITMAPS; ++h) EXPECT_FALSE(table.slots[h].occupied()) << "slot " << h;
  EXPECT_TRUE(host().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Resources, MissingResource,
    ::testing::Values(MissingCase{"BmpMissing", SVC_BITMAP_LOAD_BMP, "nothing", 0, 0, 0x3C, 0},
                      MissingCase{"BmpInUiMissing", SVC_BITMAP_LOAD_BMP, "button", 1, 0, 0x3C, 0},
                      MissingCase{"BmpCutShort", SVC_BITMAP_LOAD_BMP, "short.bmp", 0, 0, 0x3C, 0},
                      MissingCase{"KeyedBmpMissing", SVC_BITMAP_LOAD_BMP_KEYED, "nothing", 2, 0, 0x3C, 0},
                      MissingCase{"PictureMissing", SVC_BITMAP_LOAD_PICTURE, "nothing", 6, 0, 0x3C, 0},
                      MissingCase{"JpegCutShort", SVC_BITMAP_LOAD_PICTURE, "cut", 0x46, 0, 0x3C, 0},
                      MissingCase{"PictureNameInNoBlock", SVC_BITMAP_LOAD_PICTURE, "nothing", 0, 7, 0x3C, 0},
                      MissingCase{"SoundLengthMissing", SVC_SOUND, "nothing.wav", 0, 6, 0x40, 0},
                      MissingCase{"SoundLengthDamaged", SVC_SOUND, "bad.wav", 0, 6, 0x40, 0},
                      MissingCase{"FileMissing", SVC_FILE_OPEN, "nothing.dat", 0, 0, 0x3C, 0xFFFFFFFF},
                      MissingCase{"FileToUpdateMissing", SVC_FILE_OPEN, "nothing.dat", 0, 0, 0x3C, 0xFFFFFFFF,
                                  OPEN_UPDATE}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.label); });

class MissingPlayback : public test::RuntimeFixture {
 protected:
  MissingPlayback() {
    runtime().files.folders = g.fs.folders;
    write_damaged_resources(g);
    runtime().services.add(sound_service_rows());
  }
  test::GameFolders g;
};

// Playing what is not there, or not playable, plays nothing.
TEST_F(MissingPlayback, SoundsAndMusicThatCannotBePlayedPlayNothing) {
  for (const char* name : {"nothing", "bad"}) {
    put_vm_text(NAME_AT, name);
    regs().set_d(0x3C, NAME_AT);
    regs().set_b(0xEF, 0);
    call(SVC_SOUND);
    call(SVC_PLAY_MUSIC);
    regs().set_w(0x8E, 0xFFFF);
    call(SVC_IS_MUSIC_PLAYING);
    EXPECT_EQ(regs().w(0x8E), 0) << name;
  }
  call(SVC_STOP_MUSIC);
}

// No `fonts` file: start-up is told it is missing, and text then measures
// and draws nothing.
TEST_F(MissingPlayback, WithoutAFontsFileTextMeasuresAndDrawsNothing) {
  EXPECT_EQ(font_file_load(runtime()), FontFileStatus::Missing);
  EXPECT_EQ(runtime().text.fonts.count(), 0u);
  screen_bitmap_create(runtime().graphics.bitmaps, 32, 16);
  Bitmap& screen = runtime().graphics.bitmaps.slots[SCREEN_BITMAP];
  std::memset(screen.pixels.get(), 0x5A, size_t{screen.line_length} * screen.physical_height);
  put_vm_text(TEXT_AT, "Hello");
  regs().set_b(0xEF, 0);
  regs().set_d(0x38, TEXT_AT);
  regs().set_w(0x8E, 0xAAAA);
  call(SVC_TEXT_EXTENT);
  EXPECT_EQ(regs().w(0x8E), 0);
  regs().set_d(0x3C, SCREEN_BITMAP);
  regs().set_w(0x8E, 0);
  regs().set_w(0x8C, 0);
  call(SVC_DRAW_TEXT);
  for (size_t i = 0; i < size_t{screen.line_length} * screen.physical_height; ++i) {
    ASSERT_EQ(screen.pixels[i], 0x5A) << "byte " << i;
  }
}

// A `fonts` file too short to hold its own count: found, but no fonts.
TEST_F(MissingPlayback, AFontsFileCutShortHoldsNoFonts) {
  test::GameFolders::write(g.res("fonts"), "\x05");
  EXPECT_NE(font_file_load(runtime()), FontFileStatus::Missing);
  EXPECT_EQ(runtime().text.fonts.font(0), nullptr);
}

}  // namespace
}  // namespace orva
