// Screenshots compared with reference pictures: PNG files read and written
// as RGBA, and a comparison that allows for the rounding of smooth scaling
// and anti-aliased text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orva::test {

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 4 bytes a pixel
};

std::optional<Rgba> read_png(const std::filesystem::path& path);
bool write_png(const std::filesystem::path& path, const Rgba& picture);

// A pixel differs when a channel is off by more than this.
inline constexpr int CHANNEL_TOLERANCE = 2;

// Compares two pictures; when they differ, writes a picture of the differing
// pixels to `diff_path` and returns a description of the difference (empty
// when they match). A pixel differs when a channel is off by more than
// `tolerance`; runs under the virtual clock compare with none.
std::string compare_pictures(const Rgba& expected, const Rgba& actual, const std::filesystem::path& diff_path,
                             int tolerance = CHANNEL_TOLERANCE);

// ORVA_UPDATE_REFERENCES=1: tests write new references instead of comparing.
bool updating_references();

}  // namespace orva::test
