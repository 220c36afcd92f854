// The demo game's assets as the build makes them (tools/demo-assets), read
// back with the runtime's own loaders: the pictures with their key masks,
// the sounds, and the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/midi_file.h"
#include "audio/wav_decoder.h"
#include "graphics/bitmap.h"
#include "graphics/picture_load.h"
#include "shell/owned_runtime.h"

namespace orva {
namespace {

const std::string GAME = std::string(ORVA_BINARY_DIR) + "/games/demo/";

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class DemoAssets : public ::testing::Test {
 protected:
  DemoAssets() : rt_(std::make_unique<OwnedRuntime>()) {
    rt_->files.folders.resource_folder = GAME;
    rt_->files.folders.data_folder = ::testing::TempDir() + "/orva-demo-assets-none/";
  }
  std::unique_ptr<OwnedRuntime> rt_;
};

TEST_F(DemoAssets, SpritesLoadWithTheirKeyColourMaskedAndTheirBodiesShown) {
  const struct {
    const char* name;
    uint8_t flags;  // folder code: 2 IMAGES, 1 UI
    int width, height;
    int body_x, body_y;  // a pixel that must stay visible
  } sprites[] = {{"firefly", 2, 32, 32, 16, 16}, {"moth", 2, 32, 32, 16, 16}, {"jar", 1, 40, 56, 20, 30}};
  for (const auto& s : sprites) {
    SCOPED_TRACE(s.name);
    const uint32_t handle = bitmap_load_bmp(*rt_, s.name, KeyPoints{0, 0, -1, -1}, s.flags);
    ASSERT_NE(handle, 0u);
    const Bitmap* b = bitmap_at(rt_->graphics.bitmaps, handle);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->logical_width, s.width);
    EXPECT_EQ(b->logical_height, s.height);
    ASSERT_TRUE(b->key_mask);
    const auto masked = [&](int x, int y) { return b->key_mask[size_t(y) * b->physical_width + x] != 0; };
    // All four corners are the key colour; the body is not.
    EXPECT_TRUE(masked(0, 0));
    EXPECT_TRUE(masked(s.width - 1, 0));
    EXPECT_TRUE(masked(0, s.height - 1));
    EXPECT_TRUE(masked(s.width - 1, s.height - 1));
    EXPECT_FALSE(masked(s.body_x, s.body_y));
    const uint8_t* centre = b->pixels.get() + size_t(s.body_y) * b->line_length + size_t(s.body_x) * 4;
    EXPECT_FALSE(centre[1] == 255 && centre[2] == 0 && centre[3] == 255) << "the body shows the key colour";
  }
}

TEST_F(DemoAssets, TheMeadowIsAJpegOfTheGamesSize) {
  // No BMP of that name exists: the picture service falls back to JPEG.
  EXPECT_EQ(bitmap_load_bmp(*rt_, "meadow", KeyPoints{}, 2), 0u);
  const uint32_t handle = picture_load(*rt_, "meadow", 2);
  ASSERT_NE(handle, 0u);
  const Bitmap* b = bitmap_at(rt_->graphics.bitmaps, handle);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->logical_width, 640);
  EXPECT_EQ(b->logical_height, 480);
  // A night sky above (blue over red and green), grass below (green ahead).
  const auto pixel = [&](int x, int y) { return b->pixels.get() + size_t(y) * b->line_length + size_t(x) * 4; };
  const uint8_t* sky = pixel(40, 20);
  EXPECT_GT(sky[3], sky[1]);
  EXPECT_GT(sky[3], sky[2]);
  const uint8_t* grass = pixel(320, 470);
  EXPECT_GT(grass[2], grass[1]);
  EXPECT_GT(grass[2], grass[3]);
}

TEST(DemoSounds, EverySoundDecodesShortAudibleAndUnclipped) {
  for (const char* name : {"catch", "miss", "level", "over", "click"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = read_bytes(GAME + name + ".wav");
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const auto sound = decode_wav(bytes.data(), bytes.size(), 44100, &error);
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_GT(sound->frames(), 44100u / 100);  // at least 10 ms
    EXPECT_LT(sound->frames(), 44100u * 2);    // effects are short
    float peak = 0;
    for (float v : sound->samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    // No click at the end: the last samples have faded out.
    EXPECT_LT(std::fabs(sound->samples.back()), 0.02f);
  }
}

TEST(DemoMusic, ThePieceIsAnEightBarLoopOnSeveralChannels) {
  const std::vector<uint8_t> bytes = read_bytes(GAME + "Music/meadow.mid");
  ASSERT_FALSE(bytes.empty());
  std::string error;
  const auto summary = read_midi_summary(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(summary.has_value()) << error;
  EXPECT_EQ(summary->format, 1);
  EXPECT_EQ(summary->division, 480);
  EXPECT_GE(summary->track_beats.size(), 2u);             // melody, bass and chords
  EXPECT_NEAR(longest_track_beats(*summary), 32.0, 0.5);  // 8 bars of 4/4
  ASSERT_FALSE(summary->tempo.empty());
  EXPECT_EQ(summary->tempo[0].us_per_beat, 60000000u / 96);
}

}  // namespace
}  // namespace orva
