// One outline font at one pixel size, for measuring and drawing text: a face
// of cairo_font_faces.h scaled to `size` pixels per em, with grey-level
// anti-aliasing, no hinting and fractional advances (so that a width measured
// here is the width drawn, whatever the position).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/system_fonts.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace orva {

class CairoTextFont final : public TextFont {
 public:
  // The font `name` (one of the twelve face names) at `size` pixels, or
  // nullptr when the face cannot be found or the size is not above 0.
  static std::unique_ptr<CairoTextFont> create(std::string_view name, double size);
  ~CairoTextFont() override;
  CairoTextFont(const CairoTextFont&) = delete;
  CairoTextFont& operator=(const CairoTextFont&) = delete;

  void advances(std::u32string_view text, std::vector<double>& out) const override;
  double advance(std::u32string_view text) const override;

  cairo_scaled_font_t* scaled_font() const { return scaled_; }

 private:
  CairoTextFont(cairo_scaled_font_t* scaled, const TextFontMetrics& metrics) : TextFont(metrics), scaled_(scaled) {}
  cairo_scaled_font_t* scaled_;
};

}  // namespace orva
