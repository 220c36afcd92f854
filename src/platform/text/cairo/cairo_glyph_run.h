// Laying characters out as glyphs of a scaled font, shared by the canvas,
// the font and the PDF document of this layer.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace orva {

// `text` as UTF-8; characters that are not Unicode scalar values become
// U+FFFD.
std::string utf8_of(std::u32string_view text);

// The glyphs of `text`, one per character, the first at (x, y) and each
// next one a pen advance further.
std::vector<cairo_glyph_t> glyph_run(cairo_scaled_font_t* font, std::u32string_view text, double x, double y);

// The pen position after the run.
double glyph_run_end(cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& run);

}  // namespace orva
