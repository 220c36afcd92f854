// Writing a `fonts` file: a count, the offsets of the font records, and for
// each font its height, second metric, flags and 192 glyphs (codes 32-127,
// then 160-255), each glyph's rows packed least significant bit first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orva::zbfont {

struct GlyphImage {
  uint8_t width = 0;
  uint8_t top = 0;
  uint8_t advance = 0;
  std::vector<std::vector<bool>> rows;  // rows x width, true = ink
};

struct FontImage {
  uint16_t height = 0;
  uint16_t metric = 0;
  uint16_t flags = 0;
  std::array<GlyphImage, 192> glyphs;
};

// The file's bytes. Identical glyphs are stored once.
std::vector<uint8_t> write_font_file(const std::vector<FontImage>& fonts);

}  // namespace orva::zbfont
