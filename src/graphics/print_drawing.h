// Drawing on the open page of a print job. Positions are points from the
// top-left corner of the printable area, y growing downwards; each kind of
// drawing is placed as the print system always placed it:
//   text: its line box's bottom at y below the top margin;
//   rectangles and pictures: their top at y below half the top margin;
//   lines: y below half the top margin, 2 points lower still.
// Without an open page nothing is drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pdf/pdf_output.h"

namespace orva {

struct Runtime;
struct PrintState;

// A print colour: red in bits 16..23, green 8..15, blue 0..7, and
// transparency in bits 24..31 (0 opaque, 255 invisible).
PageColour print_colour(uint32_t value);
inline constexpr uint32_t PRINT_NO_COLOUR = 0xFFFFFFFF;

struct PrintFontSizes {
  uint16_t size = 0;
  uint16_t print_size = 0;  // size - 2, in 16 bits
};
// Bit 0 Courier (else Helvetica), bit 1 bold, bit 2 italic; the text is
// printed at size - 2 points.
PrintFontSizes print_set_font(PrintState& ps, uint16_t size, uint16_t bits);

// The face name the print font chooses ("Courier-Bold", "Helvetica", ...).
std::string_view print_face_name(const PrintState& ps);

// The advance of `text` in whole points (truncated), measured in the plain
// face of the print font's family at the print size. Needs no page.
int32_t print_text_extent(PrintState& ps, std::string_view text);

void print_text(PrintState& ps, int32_t x, int32_t y, std::string_view text);

struct PrintPoint {
  uint32_t x = 0;
  uint32_t y = 0;
};
// The segments p0-p1, p1-p2, ...; fewer than 2 points draw nothing.
void print_lines(PrintState& ps, std::span<const PrintPoint> points, uint32_t colour);

// Filled with `fill` and outlined with `frame`, each unless PRINT_NO_COLOUR.
void print_rect(PrintState& ps, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill, uint32_t frame);

// The sw x sh pixels at (sx, sy) of the bitmap's memory (its orientation
// ignored) scaled into the w x h page rectangle at (x, y). Of a source
// rectangle reaching past the bitmap, only the part inside it is drawn, at
// the same scale and place.
void print_image(Runtime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t bitmap, int32_t sx, int32_t sy,
                 int32_t sw, int32_t sh);

}  // namespace orva
