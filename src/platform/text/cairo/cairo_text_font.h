// One outline font at one pixel size, for measuring and drawing text: a face
// of cairo_font_faces.h scaled to `size` pixels per em, with grey-level
// anti-aliasing, no hinting and fractional advances (so that a width measured
// here is the width drawn, whatever the position).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace orva {

class TextFont {
 public:
  // The font `name` (one of the twelve face names) at `size` pixels, or
  // nullptr when the face cannot be found or the size is not above 0.
  static std::unique_ptr<TextFont> create(std::string_view name, double size);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  double size() const { return size_; }
  // The line box, from `ascent` above the baseline to `descent` below it: as
  // tall as the font's own ascender and descender, and tall enough for an
  // accented capital over a letter with a descender (the sample "Ѝy").
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double line_height() const { return ascent_ + descent_; }
  // The face's own descent, without the sample's ink.
  double face_descent() const { return face_descent_; }
  // Underline offset below the baseline and its thickness.
  double underline_offset() const { return underline_offset_; }
  double underline_thickness() const { return underline_thickness_; }

  // The pen advance of each character of `text`, in pixels. Characters the
  // face lacks advance by the width of its missing-glyph shape.
  void advances(std::u32string_view text, std::vector<double>& out) const;
  // The pen advance of the whole text.
  double advance(std::u32string_view text) const;

  cairo_scaled_font_t* scaled_font() const { return scaled_; }

 private:
  TextFont() = default;
  cairo_scaled_font_t* scaled_ = nullptr;
  double size_ = 0;
  double ascent_ = 0;
  double descent_ = 0;
  double face_descent_ = 0;
  double underline_offset_ = 0;
  double underline_thickness_ = 0;
};

}  // namespace orva
