/*
 * Hands out cairo fonts and canvases behind the SystemFonts interface. The two belong together:
 * the canvas draws with CairoTextFont objects and ignores text in any other kind of font.
 */
#include "platform/text/cairo/cairo_system_fonts.h"

#include "platform/text/cairo/cairo_text_canvas.h"
#include "platform/text/cairo/cairo_text_font.h"

namespace orva {
namespace {

class CairoSystemFonts final : public SystemFonts {
 public:
  std::unique_ptr<TextFont> font(std::string_view name, double size) const override {
    return CairoTextFont::create(name, size);
  }
  std::unique_ptr<TextCanvas> canvas(int width, int height) const override {
    return CairoTextCanvas::create(width, height);
  }
};

}  // namespace

std::unique_ptr<SystemFonts> make_cairo_system_fonts() { return std::make_unique<CairoSystemFonts>(); }

}  // namespace orva
