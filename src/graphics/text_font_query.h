// Choosing a font: by index, or the best font for a text in a box, and the
// export of a font's advance and width per character code.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/font_file.h"

namespace orva {

struct FontQueryResult {
  uint16_t font = 0;
  uint16_t height = 0;  // 0 when the font does not exist
  uint16_t metric = 0;
  friend bool operator==(const FontQueryResult&, const FontQueryResult&) = default;
};

// The metrics of font `index`.
FontQueryResult font_metrics(const FontFile& fonts, uint16_t index);

// Best fit for `text` (already rewritten for key names) in a box of
// max_width x max_height (max_height non-zero). A font qualifies when its
// height is at most max_height, bit 0 of its flags equals bit 0 of `style`
// and the text measures at most max_width in it; among those the highest
// index whose flag bits 1-2 also equal the style's wins, else the highest
// index that qualifies, else font 0.
uint16_t font_best_fit(const FontFile& fonts, std::string_view text, uint16_t max_width, uint16_t max_height,
                       uint16_t style);

inline constexpr uint32_t WIDTH_TABLE_BYTES = 512;

// Writes, for character codes 0..255, the advance and then the width of the
// glyph that draws the code, into as much of `out` as there is room for (at
// most WIDTH_TABLE_BYTES). Zeros when the font does not exist.
void font_export_widths(const FontFile& fonts, uint16_t index, std::span<uint8_t> out);

}  // namespace orva
