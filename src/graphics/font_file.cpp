/*
 * Indexes the font bytes without copying the ink: offsets lead from the table to font records to
 * glyphs, and each glyph with rows points into the buffer its FontFile owns.
 */
#include "graphics/font_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "base/byte_order.h"

namespace orva {
namespace {

Glyph parse_glyph(std::span<const uint8_t> file, uint32_t offset) {
  Glyph g;
  // The offset is tested first, since the unsigned subtraction would wrap for one past the end.
  if (offset > file.size() || file.size() - offset < GLYPH_HEADER_SIZE) return g;
  const uint8_t* p = file.data() + offset;
  g.width = p[0];
  g.top = p[1];
  g.advance = p[3];
  const uint64_t available = file.size() - offset - GLYPH_HEADER_SIZE;
  const uint32_t row_bytes = g.row_bytes();
  const uint64_t rows_present = row_bytes == 0 ? 0 : available / row_bytes;
  // Width 10 takes 2 bytes a row, so 7 bytes left hold 3 rows and a stated 5 becomes 3.
  g.rows = static_cast<uint8_t>(std::min<uint64_t>(p[2], rows_present));
  if (g.rows != 0) g.bits = p + GLYPH_HEADER_SIZE;
  return g;
}

Font parse_font(std::span<const uint8_t> file, uint32_t offset) {
  Font f;
  if (offset > file.size() || file.size() - offset < FONT_RECORD_SIZE) return f;
  const uint8_t* r = file.data() + offset;
  f.present = true;
  f.height = read_le16(r);
  f.metric = read_le16(r + 2);
  f.flags = read_le16(r + 4);
  for (uint32_t k = 0; k < GLYPHS_PER_FONT; ++k) f.glyphs[k] = parse_glyph(file, read_le32(r + 6 + 4 * k));
  return f;
}

}  // namespace

FontFile font_file_parse(std::vector<uint8_t> bytes) {
  FontFile out;
  // Moved in before parsing, so that the glyph pointers refer to the buffer the result keeps.
  out.data = std::move(bytes);
  const std::span<const uint8_t> file(out.data);
  if (file.size() < 2) return out;
  const uint32_t declared = read_le16(file.data());
  const uint32_t count = std::min(declared, MAX_FONT_SELECT);
  out.fonts.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = 2 + 4 * uint64_t{i};
    if (entry + 4 > file.size()) break;  // this and later fonts stay absent
    out.fonts[i] = parse_font(file, read_le32(file.data() + entry));
  }
  return out;
}

}  // namespace orva
