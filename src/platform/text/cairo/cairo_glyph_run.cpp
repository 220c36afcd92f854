/*
 * Converts UTF-32 text to UTF-8 and has cairo lay it out as positioned glyphs. The glyphs are
 * copied into a vector so callers have no cairo memory to free, and the end of a run is worked out
 * from its last glyph.
 */
#include "platform/text/cairo/cairo_glyph_run.h"

namespace orva {

std::string utf8_of(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Zero is replaced as well, so the result contains no NUL bytes.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<cairo_glyph_t> glyph_run(cairo_scaled_font_t* font, std::u32string_view text, double x, double y) {
  std::vector<cairo_glyph_t> run;
  if (!font || text.empty()) return run;
  const std::string utf8 = utf8_of(text);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  const cairo_status_t status = cairo_scaled_font_text_to_glyphs(font, x, y, utf8.data(), static_cast<int>(utf8.size()),
                                                                 &glyphs, &count, nullptr, nullptr, nullptr);
  if (status == CAIRO_STATUS_SUCCESS && glyphs) run.assign(glyphs, glyphs + count);
  // Cairo allocated this array; freeing a null pointer is allowed, so the failure path needs no
  // check.
  cairo_glyph_free(glyphs);
  return run;
}

double glyph_run_end(cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& run) {
  if (run.empty()) return 0;
  cairo_text_extents_t last{};
  cairo_scaled_font_glyph_extents(font, &run.back(), 1, &last);
  // An absolute position, not a width: a last glyph at 42 with an advance of 7 gives 49.
  return run.back().x + last.x_advance;
}

}  // namespace orva
