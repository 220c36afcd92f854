/*
 * Stands in for a real PDF backend: documents accept the full drawing interface but keep just a
 * page count and a finished flag. Pages count up until finish() sets the flag, after which the
 * count stays put.
 */
#include "platform/pdf/null/null_pdf_output.h"

namespace orva {
namespace {

class NullPdfDocument final : public PdfDocument {
 public:
  void end_page() override {
    // Three calls before finish() and one after it leave pages() at 3.
    if (!finished_) ++pages_;
  }
  int pages() const override { return pages_; }
  void fill_rect(double, double, double, double, PageColour) override {}
  void stroke_rect(double, double, double, double, PageColour) override {}
  void stroke_segments(const std::vector<PageSegment>&, PageColour) override {}
  void draw_text(std::string_view, double, double, double, std::u32string_view) override {}
  void draw_image(const uint8_t*, size_t, int, int, double, double, double, double) override {}
  std::vector<uint8_t> finish() override {
    finished_ = true;
    return {};
  }

 private:
  int pages_ = 0;
  bool finished_ = false;
};

class NullPdfOutput final : public PdfOutput {
 public:
  std::unique_ptr<PdfDocument> document(double width, double height) const override {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(width > 0) || !(height > 0)) return nullptr;
    return std::make_unique<NullPdfDocument>();
  }
};

}  // namespace

std::unique_ptr<PdfOutput> make_null_pdf_output() { return std::make_unique<NullPdfOutput>(); }

}  // namespace orva
