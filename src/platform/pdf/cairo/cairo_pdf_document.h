// A PDF document being drawn, page by page, with cairo: rectangles, line
// segments, text in the twelve named faces, and pictures from bitmap rows.
// Coordinates are points from the top-left corner of the paper, y growing
// downwards. The document is kept in memory until it is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace orva {

class TextFont;

// A colour with components and opacity 0..1.
struct PageColour {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

struct PageSegment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class PdfDocument {
 public:
  // A document whose pages are width x height points; nullptr when cairo
  // cannot make one.
  static std::unique_ptr<PdfDocument> create(double width, double height);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Ends the page drawn so far; what is drawn next goes to a new page.
  void end_page();
  int pages() const { return pages_; }

  void fill_rect(double x, double y, double w, double h, PageColour colour);
  // The outline of the rectangle, one point wide.
  void stroke_rect(double x, double y, double w, double h, PageColour colour);
  // Each segment stroked on its own, one point wide.
  void stroke_segments(const std::vector<PageSegment>& segments, PageColour colour);
  // Black text in the face `face_name` at `size` points, the bottom of its
  // line box (the descent below the baseline) at `line_bottom`.
  void draw_text(std::string_view face_name, double size, double x, double line_bottom, std::u32string_view text);
  // A picture of w x h pixels in bitmap rows (spare, red, green, blue;
  // `line_length` bytes apart), scaled into the page rectangle (x, y, dw, dh).
  void draw_image(const uint8_t* pixels, size_t line_length, int w, int h, double x, double y, double dw,
                  double dh);

  // Ends the document and returns its bytes; empty when cairo reported an
  // error. The document takes no drawing afterwards.
  std::vector<uint8_t> finish();

 private:
  PdfDocument() = default;
  const TextFont* font(std::string_view face_name, double size);

  cairo_surface_t* surface_ = nullptr;
  std::vector<uint8_t> bytes_;
  int pages_ = 0;
  bool finished_ = false;
  std::string font_name_;
  std::unique_ptr<TextFont> font_;
};

}  // namespace orva
