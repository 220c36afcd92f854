/*
 * Draws text, lines, rectangles and bitmaps on the PDF page of the open job, and keeps and
 * measures the print font. The drawing functions get the page from open_page, return without
 * effect when it is null, and shift the game's position by the margins stored in the job.
 * print_set_font leaves its choice in PrintState, where print_text and print_text_extent pick it
 * up, so a font change affects the calls after it.
 */
#include "graphics/print_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "graphics/print_state.h"
#include "graphics/system_text_characters.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

// The page of the open job, or null.
PdfDocument* open_page(PrintState& ps) { return ps.job.page_open ? ps.job.document.get() : nullptr; }

std::u32string text_codes(std::string_view text) {
  std::vector<TextCharacter> chars;
  split_characters(text, chars);
  std::u32string codes;
  character_codes(chars, chars.size(), codes);
  return codes;
}

std::string_view face_name(bool courier, bool bold, bool italic) {
  static constexpr std::string_view NAMES[2][4] = {
      {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
      {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
  };
  // Bold adds 1 and italic 2 to the column, so both together pick 3, the BoldOblique name. The
  // names are literals, so the returned view stays valid.
  return NAMES[courier ? 1 : 0][(bold ? 1 : 0) | (italic ? 2 : 0)];
}

// Page y of the top of rectangles and pictures at game y.
double box_top(const PrintJob& job, int32_t y) { return y + job.margin_top / 2; }

}  // namespace

// The top byte is transparency, so it is turned round into opacity: 0x80FF0000 gives red 1.0 at
// opacity 1 - 128/255, about 0.5.
PageColour print_colour(uint32_t value) {
  return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
          1.0 - ((value >> 24) & 0xFF) / 255.0};
}

PrintFontSizes print_set_font(PrintState& ps, uint16_t size, uint16_t bits) {
  ps.font.courier = bits & 1;
  ps.font.bold = bits & 2;
  ps.font.italic = bits & 4;
  // Signed, so sizes 0 to 2 become -2 to 0 and later calls print and measure nothing; the returned
  // 16-bit print_size wraps instead, size 1 giving 65535.
  ps.font.size = int32_t{size} - 2;
  return {size, static_cast<uint16_t>(size - 2)};
}

std::string_view print_face_name(const PrintState& ps) {
  return face_name(ps.font.courier, ps.font.bold, ps.font.italic);
}

int32_t print_text_extent(PrintState& ps, std::string_view text) {
  if (ps.font.size <= 0) return 0;
  const std::string_view name = face_name(ps.font.courier, false, false);
  if (!ps.measuring_font || ps.measuring_font_name != name || ps.measuring_font->size() != ps.font.size) {
    ps.measuring_font = ps.fonts->font(name, ps.font.size);
    ps.measuring_font_name = name;
  }
  if (!ps.measuring_font) return 0;
  const double advance = ps.measuring_font->advance(text_codes(text));
  // Clamped before the cast, because converting a double outside the int32_t range is undefined.
  return static_cast<int32_t>(std::clamp(std::trunc(advance), -2147483648.0, 2147483647.0));
}

void print_text(PrintState& ps, int32_t x, int32_t y, std::string_view text) {
  PdfDocument* page = open_page(ps);
  if (!page || ps.font.size <= 0) return;
  const PrintJob& job = ps.job;
  page->draw_text(print_face_name(ps), ps.font.size, x + job.margin_left, y + job.margin_top, text_codes(text));
}

void print_lines(PrintState& ps, std::span<const PrintPoint> points, uint32_t colour) {
  PdfDocument* page = open_page(ps);
  // The size test must come before the reserve below: with no points, size() - 1 would wrap to a
  // huge count.
  if (!page || points.size() < 2) return;
  const PrintJob& job = ps.job;
  const auto page_x = [&](const PrintPoint& p) { return p.x + job.margin_left; };
  // With a top margin of 18, a line at y 100 lands at 111, where a rectangle would start at 109
  // and text would be placed at 118.
  const auto page_y = [&](const PrintPoint& p) { return p.y + job.margin_top / 2 + 2; };
  std::vector<PageSegment> segments;
  segments.reserve(points.size() - 1);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    segments.push_back({page_x(points[i]), page_y(points[i]), page_x(points[i + 1]), page_y(points[i + 1])});
  }
  page->stroke_segments(segments, print_colour(colour));
}

void print_rect(PrintState& ps, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill, uint32_t frame) {
  PdfDocument* page = open_page(ps);
  if (!page) return;
  const PrintJob& job = ps.job;
  const double left = x + job.margin_left;
  const double top = box_top(job, y);
  // The fill goes first so that the frame stays visible on top of it.
  if (fill != PRINT_NO_COLOUR) page->fill_rect(left, top, w, h, print_colour(fill));
  if (frame != PRINT_NO_COLOUR) page->stroke_rect(left, top, w, h, print_colour(frame));
}

void print_image(Runtime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t bitmap, int32_t sx, int32_t sy,
                 int32_t sw, int32_t sh) {
  PrintState& ps = rt.print;
  PdfDocument* page = open_page(ps);
  const Bitmap* b = bitmap_at(rt.graphics.bitmaps, bitmap);
  if (!page || !b || !b->pixels || sw <= 0 || sh <= 0 || w == 0 || h == 0) return;

  // The part of the source rectangle inside the bitmap's memory.
  const int64_t left = std::max<int64_t>(sx, 0);
  const int64_t top = std::max<int64_t>(sy, 0);
  const int64_t right = std::min<int64_t>(int64_t{sx} + sw, b->physical_width);
  const int64_t bottom = std::min<int64_t>(int64_t{sy} + sh, b->physical_height);
  if (right <= left || bottom <= top) return;

  // The scale comes from the whole source rectangle, not the clipped part. With sx -10, sw 100 and
  // w 200 it is 2: the first 10 columns are missing, so the picture starts 20 points further right
  // and is at most 180 wide.
  const double scale_x = double(w) / sw;
  const double scale_y = double(h) / sh;
  const PrintJob& job = ps.job;
  const double page_x = x + job.margin_left + double(left - sx) * scale_x;
  const double page_y = box_top(job, y) + double(top - sy) * scale_y;
  const uint8_t* first = b->pixels.get() + size_t(top) * b->line_length + size_t(left) * BYTES_PER_PIXEL;
  page->draw_image(first, b->line_length, static_cast<int>(right - left), static_cast<int>(bottom - top), page_x,
                   page_y, double(right - left) * scale_x, double(bottom - top) * scale_y);
}

}  // namespace orva
