// A drawing surface for system-font text: cairo RGB24 pixels the size of a
// bitmap, loaded from and stored back to the bitmap's own rows around each
// piece of drawing. Text is drawn anti-aliased over the pixels the canvas
// holds, so glyph edges blend with whatever was loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

namespace orva {

class TextFont;

// A colour with components 0..1.
struct RgbColour {
  double red = 0, green = 0, blue = 0;
};

class TextCanvas {
 public:
  // Nullptr when the size is not positive or the pixels cannot be made.
  static std::unique_ptr<TextCanvas> create(int width, int height);
  ~TextCanvas();
  TextCanvas(const TextCanvas&) = delete;
  TextCanvas& operator=(const TextCanvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // Copies the top-left w x h pixels of bitmap rows (runtime layout,
  // `line_length` bytes apart) into the canvas, or back out of it (keeping
  // the bitmap's spare bytes). Sizes are limited to the canvas.
  void load(const uint8_t* pixels, size_t line_length, int w, int h);
  void store(uint8_t* pixels, size_t line_length, int w, int h) const;

  // Draws `text` with its baseline starting at (x, baseline), in `colour`,
  // underlined when asked. Only the top-left clip_w x clip_h pixels change.
  void draw_text(const TextFont& font, std::u32string_view text, double x, double baseline, RgbColour colour,
                 bool underline, int clip_w, int clip_h);

 private:
  TextCanvas() = default;
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace orva
