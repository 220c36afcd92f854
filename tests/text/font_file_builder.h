// Builds `fonts` files for tests: glyphs drawn as rows of '#' (ink) and '.'
// (no ink), laid out exactly as the runtime reads them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orva::test {

struct GlyphSpec {
  uint8_t width = 0;
  uint8_t top = 0;
  uint8_t advance = 0;
  std::vector<std::string> rows;  // each row `width` characters of '#' or '.'
};

struct FontSpec {
  uint16_t height = 0;
  uint16_t metric = 0;
  uint16_t flags = 0;
  std::map<uint8_t, GlyphSpec> glyphs;  // by character code (32..127, 160..255)
  GlyphSpec other;                      // every glyph slot not in `glyphs`
};

inline void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t append_glyph(std::vector<uint8_t>& file, const GlyphSpec& g) {
  const uint32_t at = static_cast<uint32_t>(file.size());
  const size_t row_bytes = (g.width + 7u) / 8;
  std::vector<uint8_t> glyph(4 + row_bytes * g.rows.size(), 0);
  glyph[0] = g.width;
  glyph[1] = g.top;
  glyph[2] = static_cast<uint8_t>(g.rows.size());
  glyph[3] = g.advance;
  for (size_t r = 0; r < g.rows.size(); ++r) {
    const std::string& row = g.rows[r];
    for (size_t x = 0; x < row.size() && x < g.width; ++x)
      if (row[x] == '#') glyph[4 + r * row_bytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
  }
  file.insert(file.end(), glyph.begin(), glyph.end());
  return at;
}

// The character code that glyph slot k draws.
inline uint8_t code_of_slot(uint32_t k) { return static_cast<uint8_t>(k < 96 ? k + 32 : k + 64); }

inline std::vector<uint8_t> build_fonts_file(const std::vector<FontSpec>& fonts) {
  std::vector<uint8_t> file(2 + 4 * fonts.size(), 0);
  put_u16(file, 0, static_cast<uint16_t>(fonts.size()));
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontSpec& f = fonts[i];
    const size_t record = file.size();
    put_u32(file, 2 + 4 * i, static_cast<uint32_t>(record));
    file.resize(record + 6 + 4 * 192, 0);
    put_u16(file, record, f.height);
    put_u16(file, record + 2, f.metric);
    put_u16(file, record + 4, f.flags);
    const uint32_t other = append_glyph(file, f.other);
    for (uint32_t k = 0; k < 192; ++k) {
      const auto it = f.glyphs.find(code_of_slot(k));
      const uint32_t at = it == f.glyphs.end() ? other : append_glyph(file, it->second);
      put_u32(file, record + 6 + 4 * k, at);
    }
  }
  return file;
}

}  // namespace orva::test
