// A text canvas of cairo RGB24 pixels, drawn on with the fonts of
// cairo_text_font.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text/system_fonts.h"

typedef struct _cairo_surface cairo_surface_t;

namespace orva {

class CairoTextCanvas final : public TextCanvas {
 public:
  // Nullptr when the size is not positive or the pixels cannot be made.
  static std::unique_ptr<CairoTextCanvas> create(int width, int height);
  ~CairoTextCanvas() override;
  CairoTextCanvas(const CairoTextCanvas&) = delete;
  CairoTextCanvas& operator=(const CairoTextCanvas&) = delete;

  void load(const uint8_t* pixels, size_t line_length, int w, int h) override;
  void store(uint8_t* pixels, size_t line_length, int w, int h) const override;
  // Draws nothing with a font that is not a cairo one.
  void draw_text(const TextFont& font, std::u32string_view text, double x, double baseline, RgbColour colour,
                 bool underline, int clip_w, int clip_h) override;

 private:
  CairoTextCanvas(cairo_surface_t* surface, int width, int height) : TextCanvas(width, height), surface_(surface) {}
  cairo_surface_t* surface_;
};

}  // namespace orva
