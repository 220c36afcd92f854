// Measuring a text in a bitmap font.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/font_file.h"

namespace orva {

struct TextExtent {
  uint16_t width = 0;
  uint16_t height = 0;  // the font's line height
  uint16_t metric = 0;  // the font's second metric
  friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// Sum of the characters' advances, kept in 16 bits (it wraps above 65535).
// With FONT_FLAG_INK_LAST the last character counts with its glyph width
// instead of its advance.
uint16_t text_width(const Font& font, std::string_view text);

// Width, height and second metric of `text` in `font`; all 0 when there is
// no such font.
TextExtent text_extent_in(const Font* font, std::string_view text);

}  // namespace orva
