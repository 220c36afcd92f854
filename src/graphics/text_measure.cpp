/*
 * Adds up glyph advances over a text's bytes and pairs the sum with the font's own metrics for a
 * full extent.
 */
#include "graphics/text_measure.h"

namespace orva {

uint16_t text_width(const Font& font, std::string_view text) {
  if (text.empty()) return 0;
  uint32_t width = 0;
  for (char c : text) width += font_glyph(font, static_cast<uint8_t>(c)).advance;
  if (font.flags & FONT_FLAG_INK_LAST) {
    const Glyph& last = font_glyph(font, static_cast<uint8_t>(text.back()));
    // Advances 6, 6, 6 with a last glyph width of 5 give 18 - 6 + 5 = 17.
    width = width - last.advance + last.width;
  }
  return static_cast<uint16_t>(width);
}

TextExtent text_extent_in(const Font* font, std::string_view text) {
  if (!font) return {};
  return {text_width(*font, text), font->height, font->metric};
}

}  // namespace orva
