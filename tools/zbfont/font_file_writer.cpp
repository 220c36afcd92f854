/*
 * Builds the file in one growing byte vector: a count and offset table, then each font's record
 * followed by those of its glyphs not stored earlier. Numbers are little-endian and offsets count
 * from the start of the file, so the vector's size at any moment is the offset of whatever is
 * appended next.
 */
#include "zbfont/font_file_writer.h"

#include <cstddef>
#include <map>
#include <utility>

namespace orva::zbfont {
namespace {

void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> glyph_bytes(const GlyphImage& g) {
  std::vector<uint8_t> out = {g.width, g.top, static_cast<uint8_t>(g.rows.size()), g.advance};
  // Rounds up to whole bytes: a width of 9 takes (9 + 7) / 8 = 2 bytes a row, a width of 0 none.
  const size_t row_bytes = (g.width + 7u) / 8;
  for (const std::vector<bool>& row : g.rows) {
    std::vector<uint8_t> packed(row_bytes, 0);
    for (size_t x = 0; x < row.size() && x < g.width; ++x)
      if (row[x]) packed[x / 8] |= static_cast<uint8_t>(1u << (x % 8));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> write_font_file(const std::vector<FontImage>& fonts) {
  std::vector<uint8_t> file(2 + 4 * fonts.size(), 0);
  put_u16(file, 0, static_cast<uint16_t>(fonts.size()));
  std::map<std::vector<uint8_t>, uint32_t> stored;  // glyph bytes -> offset
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontImage& f = fonts[i];
    const size_t record = file.size();
    put_u32(file, 2 + 4 * i, static_cast<uint32_t>(record));
    file.resize(record + 6 + 4 * 192, 0);
    put_u16(file, record, f.height);
    put_u16(file, record + 2, f.metric);
    put_u16(file, record + 4, f.flags);
    for (size_t k = 0; k < 192; ++k) {
      std::vector<uint8_t> bytes = glyph_bytes(f.glyphs[k]);
      // The map spans all fonts. When equal bytes are already in it, emplace keeps the older
      // offset, so both slots point at one copy.
      auto [it, inserted] = stored.emplace(std::move(bytes), static_cast<uint32_t>(file.size()));
      if (inserted) file.insert(file.end(), it->first.begin(), it->first.end());
      put_u32(file, record + 6 + 4 * k, it->second);
    }
  }
  return file;
}

}  // namespace orva::zbfont
