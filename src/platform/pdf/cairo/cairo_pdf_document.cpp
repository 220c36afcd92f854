/*
 * Builds a PDF in memory: cairo's PDF surface hands its output to append_bytes(), which collects
 * it in the document's bytes_. Each drawing method makes its own cairo context on the shared
 * surface and destroys it again, so colour, line width and transforms never carry over to the next
 * call. finish() closes the surface and moves the bytes out; from then on finished_ turns drawing
 * and end_page() into no-ops.
 */
#include "platform/pdf/cairo/cairo_pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/text/cairo/cairo_glyph_run.h"
#include "platform/text/cairo/cairo_pixels.h"
#include "platform/text/cairo/cairo_text_font.h"

namespace orva {
namespace {

// Positions far beyond any paper are drawn at this distance instead, so
// that cairo's fixed-point geometry never overflows.
constexpr double COORDINATE_LIMIT = 1.0e6;

// For example, 3000000 becomes 1000000 and -3000000 becomes -1000000, while positions on ordinary
// paper pass unchanged.
double limited(double v) { return std::clamp(v, -COORDINATE_LIMIT, COORDINATE_LIMIT); }

// The closure is the address of the document's bytes_, so that vector must stay in place and
// outlive the surface.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void set_colour(cairo_t* cr, PageColour c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

class CairoPdfOutput final : public PdfOutput {
 public:
  std::unique_ptr<PdfDocument> document(double width, double height) const override {
    return CairoPdfDocument::create(width, height);
  }
};

}  // namespace

std::unique_ptr<PdfOutput> make_cairo_pdf_output() { return std::make_unique<CairoPdfOutput>(); }

std::unique_ptr<CairoPdfDocument> CairoPdfDocument::create(double width, double height) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(width > 0) || !(height > 0)) return nullptr;
  std::unique_ptr<CairoPdfDocument> doc(new CairoPdfDocument);
  doc->surface_ = cairo_pdf_surface_create_for_stream(append_bytes, &doc->bytes_, width, height);
  // The early return destroys doc, whose destructor also releases the surface in its error state.
  if (cairo_surface_status(doc->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  return doc;
}

CairoPdfDocument::~CairoPdfDocument() {
  // The font goes first: its glyphs may be referenced by the surface.
  font_.reset();
  // Destroying an unfinished surface can still send output to append_bytes(); bytes_ is alive here
  // because members are destroyed after this body.
  cairo_surface_destroy(surface_);
}

void CairoPdfDocument::end_page() {
  if (finished_) return;
  cairo_surface_show_page(surface_);
  // Counts ended pages only, so drawing since the last end_page() is not yet included.
  ++pages_;
}

void CairoPdfDocument::fill_rect(double x, double y, double w, double h, PageColour colour) {
  if (finished_) return;
  cairo_t* cr = cairo_create(surface_);
  set_colour(cr, colour);
  cairo_rectangle(cr, limited(x), limited(y), limited(w), limited(h));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void CairoPdfDocument::stroke_rect(double x, double y, double w, double h, PageColour colour) {
  if (finished_) return;
  cairo_t* cr = cairo_create(surface_);
  set_colour(cr, colour);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, limited(x), limited(y), limited(w), limited(h));
  cairo_stroke(cr);
  cairo_destroy(cr);
}

void CairoPdfDocument::stroke_segments(const std::vector<PageSegment>& segments, PageColour colour) {
  if (finished_ || segments.empty()) return;
  cairo_t* cr = cairo_create(surface_);
  set_colour(cr, colour);
  cairo_set_line_width(cr, 1.0);
  for (const PageSegment& s : segments) {
    // Each move starts a new subpath, so the end of one segment is not joined to the start of the
    // next.
    cairo_move_to(cr, limited(s.x1), limited(s.y1));
    cairo_line_to(cr, limited(s.x2), limited(s.y2));
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
}

// Keeps only the font used last. Asking for another face or size frees it, so the returned pointer
// holds only until the next such call or finish(). After a failed creation font_ is null and the
// next call tries again.
const CairoTextFont* CairoPdfDocument::font(std::string_view face_name, double size) {
  if (!font_ || font_name_ != face_name || font_->size() != size) {
    font_ = CairoTextFont::create(face_name, size);
    font_name_ = face_name;
  }
  return font_.get();
}

void CairoPdfDocument::draw_text(std::string_view face_name, double size, double x, double line_bottom,
                                 std::u32string_view text) {
  if (finished_ || text.empty()) return;
  const CairoTextFont* f = font(face_name, size);
  if (!f) return;
  const std::string utf8 = utf8_of(text);
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_scaled_font(cr, f->scaled_font());
  // Cairo places text by its baseline: with line_bottom 100 and a descent of 3, the baseline is at
  // y 97.
  cairo_move_to(cr, limited(x), limited(line_bottom - f->face_descent()));
  cairo_show_text(cr, utf8.c_str());
  cairo_destroy(cr);
}

void CairoPdfDocument::draw_image(const uint8_t* pixels, size_t line_length, int w, int h, double x, double y,
                                  double dw, double dh) {
  // A zero dw or dh would give a scale that cannot be inverted, which puts the cairo context into
  // an error state.
  if (finished_ || !pixels || w <= 0 || h <= 0 || dw == 0 || dh == 0) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  bitmap_rows_to_rgb24(pixels, line_length, cairo_image_surface_get_data(image),
                       size_t(cairo_image_surface_get_stride(image)), w, h);
  // The pixels were written directly into the image's memory, so cairo must be told that they
  // changed.
  cairo_surface_mark_dirty(image);

  cairo_t* cr = cairo_create(surface_);
  cairo_translate(cr, limited(x), limited(y));
  // From here one unit is one image pixel: 200 pixels across a dw of 100 scale by 0.5, and the w x
  // h rectangle below covers exactly the target area.
  cairo_scale(cr, limited(dw) / w, limited(dh) / h);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

std::vector<uint8_t> CairoPdfDocument::finish() {
  if (finished_) return {};
  // Set before anything can fail, so a second call returns no bytes whatever the first one gave.
  finished_ = true;
  font_.reset();
  // Cairo writes out the rest of the document here, so bytes_ is complete only after this call.
  cairo_surface_finish(surface_);
  // A surface keeps its error state, so this check also catches failures from earlier drawing on
  // it.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return {};
  return std::move(bytes_);
}

}  // namespace orva
