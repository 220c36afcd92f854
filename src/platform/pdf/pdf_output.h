// PDF documents as printing asks for them: pages of rectangles, line
// segments, text in the twelve named faces and pictures from bitmap rows,
// kept until the document is finished and its bytes handed back.
// Coordinates are points from the top-left corner of the paper, y growing
// downwards. Documents come from a PdfOutput made for one variant: cairo's
// PDF surface, or none (pages counted, nothing drawn, no bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orva {

// A colour with components and opacity 0..1.
struct PageColour {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

struct PageSegment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class PdfDocument {
 public:
  virtual ~PdfDocument() = default;

  // Ends the page drawn so far; what is drawn next goes to a new page.
  virtual void end_page() = 0;
  virtual int pages() const = 0;

  virtual void fill_rect(double x, double y, double w, double h, PageColour colour) = 0;
  // The outline of the rectangle, one point wide.
  virtual void stroke_rect(double x, double y, double w, double h, PageColour colour) = 0;
  // Each segment stroked on its own, one point wide.
  virtual void stroke_segments(const std::vector<PageSegment>& segments, PageColour colour) = 0;
  // Black text in the face `face_name` at `size` points, the bottom of its
  // line box (the descent below the baseline) at `line_bottom`.
  virtual void draw_text(std::string_view face_name, double size, double x, double line_bottom,
                         std::u32string_view text) = 0;
  // A picture of w x h pixels in bitmap rows (spare, red, green, blue;
  // `line_length` bytes apart), scaled into the page rectangle (x, y, dw, dh).
  virtual void draw_image(const uint8_t* pixels, size_t line_length, int w, int h, double x, double y, double dw,
                          double dh) = 0;

  // Ends the document and returns its bytes; empty when it could not be
  // made. The document takes no drawing afterwards.
  virtual std::vector<uint8_t> finish() = 0;
};

class PdfOutput {
 public:
  virtual ~PdfOutput() = default;
  // A document whose pages are width x height points; nullptr when the
  // size is not positive or no document can be made.
  virtual std::unique_ptr<PdfDocument> document(double width, double height) const = 0;
};

enum class PdfOutputVariant {
  cairo,  // cairo's PDF surface
  none,   // pages counted, nothing drawn, finish() hands back no bytes
};

std::unique_ptr<PdfOutput> make_pdf_output(PdfOutputVariant variant);

}  // namespace orva
