/*
 * Draws a parsed fonts file as one tall picture. write_specimen first gathers the lines to show,
 * then measures them to size the canvas, draws them from top to bottom and hands the pixels to
 * write_png. Measuring and drawing walk the same list with the same spacing, so a change to one
 * must be made to the other. The lines only point at their fonts, so the FontFile must stay alive
 * until drawing is done.
 */
#include "zbfont/specimen.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmap_text.h"
#include "graphics/text_measure.h"

namespace orva::zbfont {
namespace {

constexpr int MARGIN = 4;
constexpr uint32_t INK = 0x000000;
constexpr uint32_t PAPER = 0xFFFFFF;

std::string all_codes(int first, int last) {
  std::string s;
  // The counter is an int because an eight-bit one would wrap at 255 and never pass `last`.
  for (int c = first; c <= last; ++c) s += static_cast<char>(c);
  return s;
}

struct Line {
  const Font* font;
  std::string text;
};

// Pixels in the bitmap layout (spare, red, green, blue), drawn on through a
// DrawTarget like any bitmap.
struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;

  // The target points into `pixels`, so the vector must have its full size before this call and
  // must not be resized while the target is in use.
  DrawTarget target() {
    DrawTarget t{};  // every field set: the clip's left and top are 0
    t.handle = 1;
    t.width = width;
    t.height = height;
    t.logical_width = width;
    t.logical_height = height;
    t.clip_right = width;
    t.clip_bottom = height;
    t.start = pixels.data();
    t.xstep = BYTES_PER_PIXEL;
    // Steps are in bytes, and rows follow one another without padding; write_png relies on the
    // same layout.
    t.ystep = static_cast<ptrdiff_t>(width) * BYTES_PER_PIXEL;
    return t;
  }
};

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

bool write_png(const Canvas& c, const std::string& path, std::string& error) {
  // unique_ptr does not call its deleter on null, so a failed open never reaches fclose.
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start";
    return false;
  }
  // Allocated before setjmp, because a jump back from libpng would skip the destructor of a vector
  // created after it.
  std::vector<uint8_t> row(static_cast<size_t>(c.width) * 3);
  // libpng reports an error by jumping back here, where setjmp then returns non-zero. Only calls
  // made after this point are covered.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng failed writing " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(c.width), static_cast<png_uint_32>(c.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < c.height; ++y) {
    // Widening before the multiplication keeps the offset of a large picture from overflowing int.
    const uint8_t* p = c.pixels.data() + static_cast<size_t>(y) * c.width * BYTES_PER_PIXEL;
    for (int x = 0; x < c.width; ++x, p += BYTES_PER_PIXEL) {
      // Reorders each pixel to the red, green, blue that PNG expects and drops the spare byte.
      row[3 * x] = p[PIXEL_RED];
      row[3 * x + 1] = p[PIXEL_GREEN];
      row[3 * x + 2] = p[PIXEL_BLUE];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_specimen(const FontFile& fonts, std::string_view sample, const std::string& png_path, std::string& error) {
  // The labels are drawn in font 0 when there is one.
  const Font* label_font = fonts.font(0);
  std::vector<Line> lines;
  for (uint32_t i = 0; i < fonts.count(); ++i) {
    const Font* f = fonts.font(i);
    char label[96];
    if (f) {
      std::snprintf(label, sizeof label, "font %u: height %u, metric %u, flags %u", i, unsigned{f->height},
                    unsigned{f->metric}, unsigned{f->flags});
    } else {
      std::snprintf(label, sizeof label, "font %u: absent", i);
    }
    if (label_font) lines.push_back({label_font, label});
    // An absent font gets at most its label, as there is nothing to draw the other lines with.
    if (!f) continue;
    lines.push_back({f, std::string(sample)});
    lines.push_back({f, all_codes(32, 127)});
    lines.push_back({f, all_codes(160, 255)});
  }
  // Reached for a count of 0, and also when every font is absent, since without font 0 there are
  // no labels either.
  if (lines.empty()) {
    error = "the fonts file holds no fonts";
    return false;
  }
  int width = 1;
  // Starts with the top margin, and each line adds its height and the margin below it: two lines
  // of height 16 make 4 + 20 + 20 = 44.
  int height = MARGIN;
  for (const Line& l : lines) {
    width = std::max<int>(width, text_width(*l.font, l.text));
    height += l.font->height + MARGIN;
  }
  Canvas canvas{width + 2 * MARGIN, height, {}};
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height * BYTES_PER_PIXEL, 0);
  // Fills in the paper colour and leaves the spare byte of each pixel at 0.
  for (size_t i = 0; i < canvas.pixels.size(); i += BYTES_PER_PIXEL) {
    canvas.pixels[i + PIXEL_RED] = colour_red(PAPER);
    canvas.pixels[i + PIXEL_GREEN] = colour_green(PAPER);
    canvas.pixels[i + PIXEL_BLUE] = colour_blue(PAPER);
  }
  const DrawTarget target = canvas.target();
  int y = MARGIN;
  for (const Line& l : lines) {
    draw_glyphs(target, BlendLevel{}, *l.font, INK, MARGIN, y, l.text);
    // The same step as in the height sum, so the last line ends one margin above the bottom edge.
    y += l.font->height + MARGIN;
  }
  return write_png(canvas, png_path, error);
}

}  // namespace orva::zbfont
