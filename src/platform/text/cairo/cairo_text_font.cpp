/*
 * Builds a cairo scaled font with its line metrics and measures text with it. Creation finds the
 * face, scales it, then measures the face and a sample string once, so later metric reads cost
 * nothing. Both measuring methods lay the text out as a glyph run from x = 0 and read advances off
 * the pen positions. The object owns the scaled font and releases it on destruction.
 */
#include "platform/text/cairo/cairo_text_font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/text/cairo/cairo_font_faces.h"
#include "platform/text/cairo/cairo_glyph_run.h"

namespace orva {
namespace {

// An accented capital followed by a letter with a descender: the tallest
// ink a line of text commonly needs.
constexpr const char* SIZING_SAMPLE = "\xD0\x8Dy";  // U+040D, "y"

cairo_font_options_t* text_font_options() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Hinting would snap outlines and advances to whole pixels, so widths would no longer scale
  // evenly with the size.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

}  // namespace

std::unique_ptr<CairoTextFont> CairoTextFont::create(std::string_view name, double size) {
  if (!(size > 0) || !std::isfinite(size)) return nullptr;
  cairo_font_face_t* face = named_font_face(name);
  if (!face) return nullptr;

  // The whole size sits in the font matrix; with an identity device matrix, one user unit is one
  // pixel.
  cairo_matrix_t font_matrix;
  cairo_matrix_t identity;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = text_font_options();
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &font_matrix, &identity, options);
  cairo_font_options_destroy(options);
  // On failure cairo returns an error object rather than null, so the status is what must be
  // tested.
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaled);
    return nullptr;
  }

  TextFontMetrics metrics;
  metrics.size = size;
  cairo_font_extents_t face_extents{};
  cairo_scaled_font_extents(scaled, &face_extents);
  cairo_text_extents_t sample{};
  cairo_scaled_font_text_extents(scaled, SIZING_SAMPLE, &sample);
  metrics.face_descent = face_extents.descent;
  // y_bearing is negative for ink above the baseline. A bearing of -11 and a height of 14 mean 11
  // above and 3 below; with face extents of 10 and 4 the box becomes 11 and 4.
  metrics.ascent = std::max(face_extents.ascent, -sample.y_bearing);
  metrics.descent = std::max(face_extents.descent, sample.height + sample.y_bearing);

  // Fallback proportions, kept when the face gives no usable underline.
  metrics.underline_offset = size * 0.1;
  metrics.underline_thickness = std::max(1.0, size / 14.0);
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
    if (ft->units_per_EM != 0 && ft->underline_thickness > 0) {
      const double scale = size / ft->units_per_EM;
      // FreeType counts y upward, so a position below the baseline is negative and is negated
      // here. At size 40 with 1000 units per em, position -100 and thickness 50 give 4 and 2
      // pixels.
      metrics.underline_offset = -ft->underline_position * scale;
      metrics.underline_thickness = std::max(1.0, ft->underline_thickness * scale);
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  return std::unique_ptr<CairoTextFont>(new CairoTextFont(scaled, metrics));
}

CairoTextFont::~CairoTextFont() { cairo_scaled_font_destroy(scaled_); }

void CairoTextFont::advances(std::u32string_view text, std::vector<double>& out) const {
  out.clear();
  const std::vector<cairo_glyph_t> run = glyph_run(scaled_, text, 0, 0);
  if (run.size() == text.size()) {
    // Pens at 0, 5.5 and 12 with the run ending at 20 give 5.5, 6.5 and 8. The last glyph has no
    // successor, so it needs the run's end.
    for (size_t i = 0; i + 1 < run.size(); ++i) out.push_back(run[i + 1].x - run[i].x);
    if (!run.empty()) out.push_back(glyph_run_end(scaled_, run) - run.back().x);
    return;
  }
  // One glyph per character is what the face's character map gives; should
  // a run ever differ, measure the characters one by one.
  for (size_t i = 0; i < text.size(); ++i) out.push_back(advance(text.substr(i, 1)));
}

double CairoTextFont::advance(std::u32string_view text) const {
  // The run starts at x = 0, so its end is the width itself.
  return glyph_run_end(scaled_, glyph_run(scaled_, text, 0, 0));
}

}  // namespace orva
