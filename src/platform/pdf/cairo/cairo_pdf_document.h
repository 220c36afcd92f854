// A PDF document drawn page by page on cairo's PDF surface, its text in the
// cairo text fonts. The document is kept in memory until it is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/pdf_output.h"

typedef struct _cairo_surface cairo_surface_t;

namespace orva {

class CairoTextFont;

class CairoPdfDocument final : public PdfDocument {
 public:
  // A document whose pages are width x height points; nullptr when cairo
  // cannot make one.
  static std::unique_ptr<CairoPdfDocument> create(double width, double height);
  ~CairoPdfDocument() override;
  CairoPdfDocument(const CairoPdfDocument&) = delete;
  CairoPdfDocument& operator=(const CairoPdfDocument&) = delete;

  void end_page() override;
  int pages() const override { return pages_; }
  void fill_rect(double x, double y, double w, double h, PageColour colour) override;
  void stroke_rect(double x, double y, double w, double h, PageColour colour) override;
  void stroke_segments(const std::vector<PageSegment>& segments, PageColour colour) override;
  void draw_text(std::string_view face_name, double size, double x, double line_bottom,
                 std::u32string_view text) override;
  void draw_image(const uint8_t* pixels, size_t line_length, int w, int h, double x, double y, double dw,
                  double dh) override;
  // Empty when cairo reported an error.
  std::vector<uint8_t> finish() override;

 private:
  CairoPdfDocument() = default;
  const CairoTextFont* font(std::string_view face_name, double size);

  cairo_surface_t* surface_ = nullptr;
  std::vector<uint8_t> bytes_;
  int pages_ = 0;
  bool finished_ = false;
  std::string font_name_;
  std::unique_ptr<CairoTextFont> font_;
};

// Documents made as CairoPdfDocument.
std::unique_ptr<PdfOutput> make_cairo_pdf_output();

}  // namespace orva
