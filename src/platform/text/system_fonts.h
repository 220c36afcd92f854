// System-font text as the runtime asks for it: a font found by one of the
// twelve face names ("Helvetica", "Courier-Bold", "Times-Italic", ...) at a
// pixel size, its line metrics and the advance of a run of characters, and a
// canvas of 32-bit pixels the size of a bitmap into which a run is drawn.
// The fonts and canvases come from a SystemFonts, made for one variant:
// cairo with the faces fontconfig finds, or none (nothing drawn, metrics in
// fixed proportions to the size) for runs that need no real text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orva {

// A colour with components 0..1.
struct RgbColour {
  double red = 0, green = 0, blue = 0;
};

// What a variant measures once when it makes a font.
struct TextFontMetrics {
  double size = 0;
  double ascent = 0;
  double descent = 0;
  double face_descent = 0;
  double underline_offset = 0;
  double underline_thickness = 0;
};

class TextFont {
 public:
  virtual ~TextFont() = default;

  double size() const { return metrics_.size; }
  // The line box, from `ascent` above the baseline to `descent` below it: as
  // tall as the font's own ascender and descender, and tall enough for an
  // accented capital over a letter with a descender (the sample "Ѝy").
  double ascent() const { return metrics_.ascent; }
  double descent() const { return metrics_.descent; }
  double line_height() const { return metrics_.ascent + metrics_.descent; }
  // The face's own descent, without the sample's ink.
  double face_descent() const { return metrics_.face_descent; }
  // Underline offset below the baseline and its thickness.
  double underline_offset() const { return metrics_.underline_offset; }
  double underline_thickness() const { return metrics_.underline_thickness; }

  // The pen advance of each character of `text`, in pixels. Characters the
  // face lacks advance by the width of its missing-glyph shape.
  virtual void advances(std::u32string_view text, std::vector<double>& out) const = 0;
  // The pen advance of the whole text.
  virtual double advance(std::u32string_view text) const = 0;

 protected:
  explicit TextFont(const TextFontMetrics& metrics) : metrics_(metrics) {}

 private:
  TextFontMetrics metrics_;
};

// Pixels the size of a bitmap, loaded from and stored back to the bitmap's
// own rows (spare, red, green, blue in memory) around each piece of drawing.
// Text is drawn anti-aliased over the pixels the canvas holds, so glyph
// edges blend with whatever was loaded.
class TextCanvas {
 public:
  virtual ~TextCanvas() = default;

  int width() const { return width_; }
  int height() const { return height_; }

  // Copies the top-left w x h pixels of bitmap rows (`line_length` bytes
  // apart) into the canvas, or back out of it (keeping the bitmap's spare
  // bytes). Sizes are limited to the canvas.
  virtual void load(const uint8_t* pixels, size_t line_length, int w, int h) = 0;
  virtual void store(uint8_t* pixels, size_t line_length, int w, int h) const = 0;

  // Draws `text` in `font` (made by the same SystemFonts) with its baseline
  // starting at (x, baseline), in `colour`, underlined when asked. Only the
  // top-left clip_w x clip_h pixels change.
  virtual void draw_text(const TextFont& font, std::u32string_view text, double x, double baseline, RgbColour colour,
                         bool underline, int clip_w, int clip_h) = 0;

 protected:
  TextCanvas(int width, int height) : width_(width), height_(height) {}

 private:
  int width_;
  int height_;
};

class SystemFonts {
 public:
  virtual ~SystemFonts() = default;
  // The font `name` (one of the twelve face names) at `size` pixels, or
  // nullptr when the face cannot be found or the size is not above 0.
  virtual std::unique_ptr<TextFont> font(std::string_view name, double size) const = 0;
  // Nullptr when the size is not positive or the pixels cannot be made.
  virtual std::unique_ptr<TextCanvas> canvas(int width, int height) const = 0;
};

enum class SystemFontsVariant {
  cairo,  // the desktop's fonts, drawn with cairo
  none,   // nothing drawn; metrics in fixed proportions to the size
};

std::unique_ptr<SystemFonts> make_system_fonts(SystemFontsVariant variant);

}  // namespace orva
