/*
 * Makes fonts and canvases by arithmetic alone, with no font file or pixel buffer behind them. The
 * factory object checks the request and works out each metric from the size; the font then answers
 * width queries from that stored size and the character count.
 */
#include "platform/text/null/null_system_fonts.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace orva {
namespace {

constexpr double ADVANCE = 0.5;
constexpr double ASCENT = 0.8;
constexpr double DESCENT = 0.2;
constexpr double UNDERLINE_OFFSET = 0.1;

class NullTextFont final : public TextFont {
 public:
  explicit NullTextFont(const TextFontMetrics& metrics) : TextFont(metrics) {}
  void advances(std::u32string_view text, std::vector<double>& out) const override {
    // Replaces whatever `out` held; at size 12, three characters give 6, 6, 6, which sum to the 18
    // that advance() returns.
    out.assign(text.size(), ADVANCE * size());
  }
  double advance(std::u32string_view text) const override { return ADVANCE * size() * double(text.size()); }
};

class NullTextCanvas final : public TextCanvas {
 public:
  NullTextCanvas(int width, int height) : TextCanvas(width, height) {}
  void load(const uint8_t*, size_t, int, int) override {}
  void store(uint8_t*, size_t, int, int) const override {}
  void draw_text(const TextFont&, std::u32string_view, double, double, RgbColour, bool, int, int) override {}
};

class NullSystemFonts final : public SystemFonts {
 public:
  std::unique_ptr<TextFont> font(std::string_view name, double size) const override {
    // Written as !(size > 0) so that NaN is refused too; infinity needs the separate test.
    if (name.empty() || !(size > 0) || !std::isfinite(size)) return nullptr;
    TextFontMetrics m;
    m.size = size;
    m.ascent = ASCENT * size;
    m.descent = DESCENT * size;
    m.face_descent = DESCENT * size;
    m.underline_offset = UNDERLINE_OFFSET * size;
    // Never thinner than one pixel: size 12 gives 1, size 28 gives 2.
    m.underline_thickness = std::max(1.0, size / 14.0);
    return std::make_unique<NullTextFont>(m);
  }
  std::unique_ptr<TextCanvas> canvas(int width, int height) const override {
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_unique<NullTextCanvas>(width, height);
  }
};

}  // namespace

std::unique_ptr<SystemFonts> make_null_system_fonts() { return std::make_unique<NullSystemFonts>(); }

}  // namespace orva
