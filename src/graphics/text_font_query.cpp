/*
 * Looks fonts up by index, treating a missing one as zeros in the metrics and the width table and
 * as no candidate in the search, so no call reports an error.
 */
#include "graphics/text_font_query.h"

#include <algorithm>
#include <cstring>

#include "graphics/text_measure.h"

namespace orva {

FontQueryResult font_metrics(const FontFile& fonts, uint16_t index) {
  const Font* f = fonts.font(index);
  if (!f) return {index, 0, 0};
  return {index, f->height, f->metric};
}

uint16_t font_best_fit(const FontFile& fonts, std::string_view text, uint16_t max_width, uint16_t max_height,
                       uint16_t style) {
  int exact = -1;
  int partial = -1;
  // Going upwards and overwriting leaves the highest index in each of the two variables.
  for (uint32_t i = 0; i < fonts.count(); ++i) {
    const Font* f = fonts.font(i);
    if (!f || f->height > max_height) continue;
    // Set bits mark disagreement: flags 3 with style 1 give 2, so bit 0 agrees and the font can
    // only be a partial match.
    const uint16_t differ = f->flags ^ style;
    if (differ & FONT_FLAG_STYLE) continue;
    // Tested last because it walks the whole text.
    if (text_width(*f, text) > max_width) continue;
    if ((differ & FONT_FLAG_VARIANT) == 0) {
      exact = static_cast<int>(i);
    } else {
      partial = static_cast<int>(i);
    }
  }
  if (exact >= 0) return static_cast<uint16_t>(exact);
  if (partial >= 0) return static_cast<uint16_t>(partial);
  return 0;
}

void font_export_widths(const FontFile& fonts, uint16_t index, std::span<uint8_t> out) {
  const size_t n = std::min<size_t>(out.size(), WIDTH_TABLE_BYTES);
  if (n == 0) return;
  const Font* f = fonts.font(index);
  if (!f) {
    std::memset(out.data(), 0, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const Glyph& g = font_glyph(*f, static_cast<uint8_t>(i / 2));
    // Code 65 fills bytes 130 and 131; an odd-sized out ends on an advance.
    out[i] = (i % 2 == 0) ? g.advance : g.width;
  }
}

}  // namespace orva
