/*
 * Reads and writes PNG files through libpng's simplified API, always as 8-bit RGBA, and compares
 * two such pictures pixel by pixel. A comparison that finds differences also writes a marked-up
 * copy of the actual picture through the same PNG writer. Failures come back as an empty optional,
 * false or a non-empty text; nothing here records a test failure itself.
 */
#include "support/picture_compare.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace orva::test {

std::optional<Rgba> read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // The format must be set before PNG_IMAGE_SIZE is used, since the macro works out the buffer
  // size from it; whatever the file stores, libpng converts to four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  Rgba out;
  out.width = int(image.width);
  out.height = int(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

bool write_png(const std::filesystem::path& path, const Rgba& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

std::string compare_pictures(const Rgba& expected, const Rgba& actual, const std::filesystem::path& diff_path,
                             int tolerance) {
  // Pictures of different sizes return here, before any pixel is indexed, and no difference
  // picture is written.
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  Rgba diff = actual;
  // The box starts inside out, so the first differing pixel sets all four edges; the edges are
  // inclusive.
  int count = 0, left = actual.width, top = actual.height, right = -1, bottom = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const size_t i = (size_t(y) * actual.width + x) * 4;
      bool differs = false;
      // Alpha is not compared. The bytes are promoted to int before subtracting, so nothing wraps:
      // with tolerance 2, 100 against 102 matches and 100 against 103 differs.
      for (int c = 0; c < 3; ++c) differs |= std::abs(expected.pixels[i + c] - actual.pixels[i + c]) > tolerance;
      // Differing pixels become opaque magenta, the others a quarter of their brightness, so that
      // the marks stand out.
      const std::array<uint8_t, 4> mark =
          differs ? std::array<uint8_t, 4>{255, 0, 255, 255}
                  : std::array<uint8_t, 4>{uint8_t(actual.pixels[i] / 4), uint8_t(actual.pixels[i + 1] / 4),
                                           uint8_t(actual.pixels[i + 2] / 4), 255};
      std::copy(mark.begin(), mark.end(), diff.pixels.begin() + long(i));
      if (!differs) continue;
      ++count;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (count == 0) return {};
  write_png(diff_path, diff);
  return std::to_string(count) + " pixels differ within (" + std::to_string(left) + ", " + std::to_string(top) + ")-(" +
         std::to_string(right) + ", " + std::to_string(bottom) + "); see " + diff_path.string();
}

bool updating_references() {
  const char* update = std::getenv("ORVA_UPDATE_REFERENCES");
  return update && std::string(update) == "1";
}

}  // namespace orva::test
