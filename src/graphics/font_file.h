// The `fonts` file: the game's bitmap fonts, read once at start-up and kept
// unchanged in memory for the life of the process.
//
// Layout (little-endian, offsets from the first byte of the file):
//   u16 N; then N u32 offsets of the font records.
//   Font record: u16 height, u16 second metric, u16 flags, then 192 u32
//   offsets of the glyphs.
//   Glyph: u8 width, u8 top, u8 rows, u8 advance, then rows x ceil(width/8)
//   bytes of ink, top row first, bit 0 of a row's first byte leftmost.
//
// The file comes from disk and is not trusted: parsing checks every offset
// against the bytes read. A font whose record does not lie wholly inside the
// file is absent (it measures and draws nothing and best fit never picks it);
// a glyph whose header lies outside is empty; a glyph whose rows run past the
// end keeps the rows that are there. Only the first MAX_FONT_SELECT fonts are
// used, which is as many as best-fit selection can mark.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orva {

inline constexpr uint32_t GLYPHS_PER_FONT = 192;
inline constexpr uint32_t MAX_FONT_SELECT = 48;
inline constexpr uint32_t FONT_RECORD_SIZE = 6 + 4 * GLYPHS_PER_FONT;
inline constexpr uint32_t GLYPH_HEADER_SIZE = 4;

// Font flags.
inline constexpr uint16_t FONT_FLAG_STYLE = 0x0001;     // must match the requested style bit 0
inline constexpr uint16_t FONT_FLAG_VARIANT = 0x0006;   // bits 1-2: exact match preferred
inline constexpr uint16_t FONT_FLAG_INK_LAST = 0x0004;  // the last character measures by its ink width

struct Glyph {
  uint8_t width = 0;              // pixels per row
  uint8_t top = 0;                // rows between the top of the text box and the first glyph row
  uint8_t rows = 0;               // glyph rows present
  uint8_t advance = 0;            // pixels to the next character
  const uint8_t* bits = nullptr;  // rows x row_bytes() bytes; null when there are no rows

  uint32_t row_bytes() const { return (uint32_t{width} + 7) / 8; }
};

struct Font {
  bool present = false;
  uint16_t height = 0;  // line height: the height of the text box
  uint16_t metric = 0;  // second metric, handed to the game with the height
  uint16_t flags = 0;
  std::array<Glyph, GLYPHS_PER_FONT> glyphs{};
};

// The loaded file. Glyphs point into `data`, so the record moves but is never
// copied.
struct FontFile {
  std::vector<uint8_t> data;
  std::vector<Font> fonts;  // the usable fonts; index = font index

  FontFile() = default;
  FontFile(FontFile&&) = default;
  FontFile& operator=(FontFile&&) = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  uint32_t count() const { return static_cast<uint32_t>(fonts.size()); }
  // The font of `index`, or nullptr when there is none or it is absent.
  const Font* font(uint32_t index) const {
    return index < fonts.size() && fonts[index].present ? &fonts[index] : nullptr;
  }
};

// The glyph slot (0..191) that draws character `code`: codes with neither
// bit 5 nor bit 6 set (0-31, 128-159) draw as code 127; codes 32-127 use
// glyphs 0-95, codes 160-255 glyphs 96-191.
constexpr uint32_t glyph_index(uint8_t code) {
  if ((code & 0x60) == 0) code = 127;
  return code < 128 ? code - 32u : code - 64u;
}

inline const Glyph& font_glyph(const Font& font, uint8_t code) { return font.glyphs[glyph_index(code)]; }

// Builds the font index over `bytes`, which the result takes over. Fonts whose
// offset entry or record lies outside the bytes are absent; a file shorter
// than its count field holds no fonts.
FontFile font_file_parse(std::vector<uint8_t> bytes);

}  // namespace orva
