/*
 * Draws text over existing pixels by way of a cairo image surface the canvas owns. A caller loads
 * bitmap rows, draws on them and stores them back; the surface carries the picture between those
 * calls. Sizes and clips are cut down to the canvas, and requests left with no area do nothing.
 */
#include "platform/text/cairo/cairo_text_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/text/cairo/cairo_glyph_run.h"
#include "platform/text/cairo/cairo_pixels.h"
#include "platform/text/cairo/cairo_text_font.h"

namespace orva {

std::unique_ptr<CairoTextCanvas> CairoTextCanvas::create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through the status of a surface object rather than a null pointer, and
  // that object must be destroyed too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<CairoTextCanvas>(new CairoTextCanvas(surface, width, height));
}

CairoTextCanvas::~CairoTextCanvas() { cairo_surface_destroy(surface_); }

void CairoTextCanvas::load(const uint8_t* pixels, size_t line_length, int w, int h) {
  w = std::min(w, width());
  h = std::min(h, height());
  if (!pixels || w <= 0 || h <= 0) return;
  // Cairo must complete pending drawing before its pixels are written directly, and must be told
  // afterwards which area changed, or it may go on using stale contents.
  cairo_surface_flush(surface_);
  bitmap_rows_to_rgb24(pixels, line_length, cairo_image_surface_get_data(surface_),
                       size_t(cairo_image_surface_get_stride(surface_)), w, h);
  cairo_surface_mark_dirty_rectangle(surface_, 0, 0, w, h);
}

void CairoTextCanvas::store(uint8_t* pixels, size_t line_length, int w, int h) const {
  w = std::min(w, width());
  h = std::min(h, height());
  if (!pixels || w <= 0 || h <= 0) return;
  // The pixels are just read here, so a flush is enough and nothing is marked dirty.
  cairo_surface_flush(surface_);
  rgb24_rows_to_bitmap(cairo_image_surface_get_data(surface_), size_t(cairo_image_surface_get_stride(surface_)), pixels,
                       line_length, w, h);
}

void CairoTextCanvas::draw_text(const TextFont& text_font, std::u32string_view text, double x, double baseline,
                                RgbColour colour, bool underline, int clip_w, int clip_h) {
  clip_w = std::min(clip_w, width());
  clip_h = std::min(clip_h, height());
  // The glyphs need a cairo scaled font, which other TextFont types do not offer.
  const auto* font = dynamic_cast<const CairoTextFont*>(&text_font);
  if (!font || text.empty() || clip_w <= 0 || clip_h <= 0) return;
  const std::vector<cairo_glyph_t> run = glyph_run(font->scaled_font(), text, x, baseline);
  if (run.empty()) return;

  cairo_t* cr = cairo_create(surface_);
  cairo_rectangle(cr, 0, 0, clip_w, clip_h);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  cairo_set_scaled_font(cr, font->scaled_font());
  cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
  if (underline) {
    const double end = glyph_run_end(font->scaled_font(), run);
    // The offset marks the middle of the line: baseline 20, offset 2 and thickness 1 fill from
    // 21.5 to 22.5. The clip and colour set for the glyphs apply here too.
    cairo_rectangle(cr, x, baseline + font->underline_offset() - font->underline_thickness() / 2, end - x,
                    font->underline_thickness());
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
}

}  // namespace orva
