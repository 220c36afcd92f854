// Loading JPEG pictures through libjpeg: a file made here loads with its
// colours; damaged files fail without leaving a slot in use and without
// ending the process.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "graphics/jpeg_decode.h"
#include "graphics/picture_load.h"
#include "pictures/jpeg_encoder.h"
#include "pictures/picture_fixture.h"

namespace orva {
namespace {

using test::Picture;

// 32 x 24 in four flat quadrants, each a whole number of 8 x 8 blocks.
Picture quadrants() {
  Picture p{32, 24, {}};
  for (uint32_t y = 0; y < 24; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      p.colours.push_back(y < 16 ? (x < 16 ? 0x0000F0u : 0x00F000u) : (x < 16 ? 0xF00000u : 0x808080u));
  return p;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

class JpegLoadTest : public test::PictureTest {};

TEST_F(JpegLoadTest, LoadsAFileMadeByTheEncoder) {
  test::write_bytes(resources.path() / "IMAGES" / "scene.jpg", test::encode_jpeg(quadrants()));
  const uint32_t h = bitmap_load_jpeg(runtime(), "scene", 2);
  ASSERT_NE(h, 0u);
  const Picture got = read_back(h);  // also checks the spare bytes are 0
  ASSERT_EQ(got.width, 32u);
  ASSERT_EQ(got.height, 24u);
  const Picture want = quadrants();
  for (uint32_t y = 0; y < 24; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      ASSERT_TRUE(near(got.at(x, y), want.at(x, y), 3)) << x << "," << y << ": " << std::hex << got.at(x, y);
}

TEST_F(JpegLoadTest, PictureLoadFallsBackToJpeg) {
  test::write_bytes(resources.path() / "UI" / "button.jpg", test::encode_jpeg(quadrants()));
  const uint32_t h = picture_load(runtime(), "button", 1);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(read_back(h).width, 32u);

  // A BMP of the same name is preferred.
  test::write_bytes(resources.path() / "UI" / "button.bmp", test::bmp24({1, 1, {0x123456}}));
  const uint32_t b = picture_load(runtime(), "button", 1);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(read_back(b).width, 1u);
}

// A picture file that is there and read whole but gives no bitmap is named
// on standard error, once, with the kind it was loaded as; a missing file
// and a JPEG that the picture load first tries as a BMP are not.
TEST_F(JpegLoadTest, AFileThatGivesNoPictureIsNamedOnce) {
  const std::vector<uint8_t> junk(200, 0x55);
  test::write_bytes(resources.path() / "UI" / "bad.bmp", junk);
  test::write_bytes(resources.path() / "UI" / "bad.jpg", junk);
  test::write_bytes(resources.path() / "UI" / "broken.jpg", junk);
  test::write_bytes(resources.path() / "UI" / "button.jpg", test::encode_jpeg(quadrants()));
  std::vector<uint8_t> flat_bmp = test::bmp24({2, 2, {0, 0, 0, 0}});
  flat_bmp[34] = 1;  // image size 1: rows of stride 0
  test::write_bytes(resources.path() / "UI" / "flat.bmp", flat_bmp);
  test::write_bytes(resources.path() / "UI" / "flat.jpg", junk);
  struct Case {
    const char* what;
    std::function<uint32_t()> load;
    bool loads;
    std::string line;  // the one line expected, empty for none
  };
  const Case cases[] = {
      {"damaged BMP", [&] { return bitmap_load_bmp(runtime(), "bad", KeyPoints{}, 1); }, false,
       "UI/bad.bmp: cannot be loaded as a BMP picture: not a BMP file"},
      {"damaged JPEG", [&] { return bitmap_load_jpeg(runtime(), "bad", 1); }, false,
       "UI/bad.jpg: cannot be loaded as a JPEG picture: Not a JPEG file"},
      {"damaged picture", [&] { return picture_load(runtime(), "broken", 1); }, false,
       "UI/broken.jpg: cannot be loaded as a BMP or JPEG picture: Not a JPEG file"},
      {"damaged picture that starts as a BMP", [&] { return picture_load(runtime(), "flat", 1); }, false,
       "UI/flat.bmp: cannot be loaded as a BMP or JPEG picture: the image size gives rows shorter than their pixels"},
      {"JPEG picture", [&] { return picture_load(runtime(), "button", 1); }, true, ""},
      {"missing picture", [&] { return picture_load(runtime(), "missing", 1); }, false, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const uint32_t h = c.load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h != 0, c.loads) << c.what;
    size_t lines = 0;
    for (size_t at = err.find("orva: picture: "); at != std::string::npos; at = err.find("orva: picture: ", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.line.empty() ? 0u : 1u) << c.what << ": " << err;
    if (!c.line.empty()) {
      EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
    }
  }
}

// Where the last start-of-scan marker is.
size_t last_scan(const std::vector<uint8_t>& file) {
  size_t scan = 0;
  for (size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
  return scan;
}

std::vector<uint8_t> first_bytes(const std::vector<uint8_t>& file, size_t count) {
  return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(count));
}

// Damaged JPEG data: each must fail, say why, and leave the table as it was.
TEST_F(JpegLoadTest, DamagedFilesFailAndLeaveNoSlotInUse) {
  const std::vector<uint8_t> good = test::encode_jpeg(quadrants(), 90);
  // Where the entropy-coded data starts: after the start-of-scan marker.
  const size_t scan = last_scan(good);
  ASSERT_GT(scan, 0u);
  const std::vector<uint8_t> progressive = test::encode_progressive_jpeg(16, 16, false);
  const size_t progressive_last_scan = last_scan(progressive);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* refusal;  // part of the reason given
  };
  std::vector<uint8_t> bad_marker = good;
  bad_marker[scan + 20] = 0xFF;  // a marker inside the data
  bad_marker[scan + 21] = 0xD3;
  const Case cases[] = {
      {"cut inside the image data", first_bytes(good, (scan + good.size()) / 2), "Corrupt JPEG data"},
      {"cut three bytes before the end marker", first_bytes(good, good.size() - 5), "Corrupt JPEG data"},
      {"cut inside the headers", first_bytes(good, 40), "contains no image"},
      {"not a JPEG", std::vector<uint8_t>(200, 0x55), "Not a JPEG file"},
      {"one byte", std::vector<uint8_t>{0xFF}, "Not a JPEG file"},
      {"stray marker in the data", bad_marker, "Corrupt JPEG data"},
      // Whole scans, but the picture's last scan never comes: the file ends
      // where a complete one lacking its end marker would.
      {"progressive, cut before its last scan", first_bytes(progressive, progressive_last_scan),
       "before the picture's last scan"},
  };
  const int in_use = slots_in_use();
  for (const Case& c : cases) {
    test::write_bytes(resources.path() / "bad.jpg", c.file);
    EXPECT_EQ(bitmap_load_jpeg(runtime(), "bad", 6), 0u) << c.what;
    std::string refusal;
    EXPECT_EQ(jpeg_decode_to_bitmap(bitmaps(), c.file, &refusal), 0u) << c.what;
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
    EXPECT_EQ(slots_in_use(), in_use) << c.what;
  }
  test::write_bytes(resources.path() / "good.jpg", good);
  EXPECT_NE(bitmap_load_jpeg(runtime(), "good", 6), 0u);
}

// A file that holds all of its picture but ends without the end marker loads
// to the same bitmap as the whole file.
TEST_F(JpegLoadTest, AWholePictureWithoutItsEndMarkerLoads) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"baseline", test::encode_jpeg(quadrants(), 90)},
      {"progressive", test::encode_progressive_jpeg(16, 16, false)},
      {"progressive in colour, refined", test::encode_simple_progression_jpeg(quadrants())},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.file[c.file.size() - 2], 0xFF) << c.what;
    ASSERT_EQ(c.file[c.file.size() - 1], 0xD9) << c.what;
    const uint32_t whole = jpeg_decode_to_bitmap(bitmaps(), c.file);
    std::string refusal;
    const uint32_t cut = jpeg_decode_to_bitmap(bitmaps(), first_bytes(c.file, c.file.size() - 2), &refusal);
    ASSERT_NE(whole, 0u) << c.what;
    ASSERT_NE(cut, 0u) << c.what << ": " << refusal;
    EXPECT_EQ(read_back(cut).colours, read_back(whole).colours) << c.what;
  }
}

TEST_F(JpegLoadTest, PictureWiderThanABitmapFails) {
  const Picture wide{static_cast<uint32_t>(MAX_BITMAP_WIDTH) + 1, 8,
                     std::vector<uint32_t>((MAX_BITMAP_WIDTH + 1) * 8, 0x204060)};
  const int in_use = slots_in_use();
  EXPECT_EQ(jpeg_decode_to_bitmap(bitmaps(), test::encode_jpeg(wide, 50)), 0u);
  EXPECT_EQ(slots_in_use(), in_use);
}

TEST_F(JpegLoadTest, FullTableFailsTheLoad) {
  const std::vector<uint8_t> good = test::encode_jpeg(quadrants());
  while (bitmap_create(bitmaps(), 1, 1) != BITMAP_TABLE_FULL) {
  }
  const int in_use = slots_in_use();
  EXPECT_EQ(jpeg_decode_to_bitmap(bitmaps(), good), 0u);
  EXPECT_EQ(slots_in_use(), in_use);
}

long peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Files of a few hundred bytes that claim a huge picture or make libjpeg work
// without end: each fails, and the decoder never holds more than its memory
// limit on the way (the peak resident size stays far below the gigabytes
// the pictures would need).
TEST_F(JpegLoadTest, FilesBeyondTheDecodingLimitsFailWithoutTakingTheirMemory) {
  const std::vector<uint8_t> small_progressive = test::encode_progressive_jpeg(8, 8, false);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"progressive, claiming 16383 x 32767", test::with_frame_size(small_progressive, 16383, 32767)},
      {"baseline, claiming 16383 x 32767", test::with_frame_size(test::encode_jpeg(quadrants(), 50), 16383, 32767)},
      {"more progressive scans than allowed", test::encode_progressive_jpeg(8, 8, true)},
  };
  const int in_use = slots_in_use();
  for (const Case& c : cases) {
    EXPECT_LT(c.file.size(), 8192u) << c.what;
    const long before = peak_resident_kib();
    EXPECT_EQ(jpeg_decode_to_bitmap(bitmaps(), c.file), 0u) << c.what;
    // The decoder's limit, plus room for what a sanitizer's shadow memory
    // takes for the (untouched) bitmap of the baseline case.
    EXPECT_LT(peak_resident_kib() - before, 4 * (JPEG_MAX_MEMORY_BYTES >> 10)) << c.what;
    EXPECT_EQ(slots_in_use(), in_use) << c.what;
  }
  // Progressive files within the limits load.
  EXPECT_NE(jpeg_decode_to_bitmap(bitmaps(), small_progressive), 0u);
  EXPECT_NE(jpeg_decode_to_bitmap(bitmaps(), test::encode_progressive_jpeg(16, 16, false)), 0u);
}

}  // namespace
}  // namespace orva
