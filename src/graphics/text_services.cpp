/*
 * Lets a running program measure and draw text in the bitmap fonts through numbered services. A
 * handler wraps rt.machine in a ServiceCall, reads its arguments through the constants of
 * text_regs, calls the text functions and stores any results back through the same call. Font
 * file, current style and style stack live in rt.text and last between calls, so a style set by
 * one service governs later measuring and drawing. The table at the end ties service numbers to
 * handlers and is what text_service_rows hands out.
 */
#include "graphics/text_services.h"

#include <span>
#include <string>
#include <string_view>

#include "dispatch/dispatcher.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "graphics/bitmap_text.h"
#include "graphics/handle_drawing.h"
#include "graphics/text_font_query.h"
#include "graphics/text_key_names.h"
#include "graphics/text_styles.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

using namespace cell;

namespace text_regs {
constexpr ServiceParam TEXT =
    far_arg(BEF, D38, "text",
            "left as it is on Linux (on a platform whose command key is called Cmd, Ctrl and CTRL in it "
            "are rewritten in place to Cmd and CMD)");
constexpr ServiceParam WIDTH_OUT = result(W8E, "width"), HEIGHT_OUT = result(W8C, "height", "the font's line height"),
                       METRIC_OUT = result(W8A, "second metric", "the font's second metric");
constexpr ServiceParams EXTENT{TEXT, WIDTH_OUT, HEIGHT_OUT, METRIC_OUT};

// QUERY reuses its registers: W[8E], W[8C] and W[8A] carry the font or width limit, the height
// limit and the style in, and the font index, height and second metric out. A handler must
// therefore read all three before it sets a result.
constexpr ServiceParam FONT = arg(W8E, "font index (no height limit) or width limit");
constexpr ServiceParam MAX_HEIGHT = arg(W8C, "height limit", "0: report font W[8E] without measuring");
constexpr ServiceParam STYLE = arg(W8A, "style bits wanted");
constexpr ServiceParam EXPORT = far_arg(BEE, D34, "width table", "when D[34] is not 0 (images of version 2 on)");
constexpr ServiceParam FONT_OUT = result(W8E, "font index");
constexpr ServiceParams QUERY{FONT, MAX_HEIGHT, STYLE, TEXT, EXPORT, FONT_OUT, HEIGHT_OUT, METRIC_OUT};

constexpr ServiceParam BACKGROUND = sarg(D38, "background colour", "0x00BBGGRR; -1 none"),
                       COLOUR = arg(D34, "text colour", "0x00BBGGRR"), STYLE_FONT = arg(W8E, "font index");
constexpr ServiceParams SET_STYLE{BACKGROUND, COLOUR, STYLE_FONT};

constexpr ServiceParam HANDLE = arg(D3C, "bitmap handle"), X = sarg(W8E, "x"), Y = sarg(W8C, "y", "of the top");
constexpr ServiceParams DRAW{HANDLE, X, Y, TEXT};
}  // namespace text_regs

// The text state, its key-name rewrite following the platform's command key
// name.
TextState& text_state(Runtime& rt) {
  // Worked out afresh on each call, so a handler has to fetch the state through here before it
  // measures or draws: "Cmd" gives true, "Ctrl" false.
  rt.text.rewrite_key_names = key_names_need_rewrite(rt.host_services.command_key_name);
  return rt.text;
}

// The text argument of every text service: its bytes up to the ending 0 (or
// the end of its block), writable for the key-name rewrite.
std::span<uint8_t> text_argument(const ServiceCall& c) {
  // The span covers the block's own bytes, not a copy, which is what carries a rewrite back to the
  // program. A shortened text still fits: the 4 bytes of "Ctrl" become "Cmd" and a 0.
  const HostBytes bytes = c.bytes(text_regs::TEXT);
  return {bytes.data, bytes_string(bytes).size()};
}

void svc_text_extent(Runtime& rt) {
  using namespace text_regs;
  const ServiceCall c(rt.machine);
  const TextExtent e = text_extent(text_state(rt), text_argument(c));
  c.set(WIDTH_OUT, e.width);
  c.set(HEIGHT_OUT, e.height);
  c.set(METRIC_OUT, e.metric);
}

void svc_font_query(Runtime& rt) {
  using namespace text_regs;
  const ServiceCall c(rt.machine);
  const uint16_t max_height = static_cast<uint16_t>(c.get(MAX_HEIGHT));
  uint16_t font = static_cast<uint16_t>(c.get(FONT));  // with no height limit: the font asked for
  // With a height limit W[8E] is a width instead, so it moves to max_width and font starts again
  // at 0, the answer that stands when no fonts are loaded.
  if (max_height != 0) {
    const uint16_t max_width = font;
    font = 0;
    if (rt.text.fonts.count() != 0) {
      // Rewritten before the fit, since "Cmd" and "Ctrl" can differ in width and the font must
      // suit the text as it will be drawn.
      const std::string_view s = prepare_text(text_state(rt), text_argument(c));
      font = font_best_fit(rt.text.fonts, s, max_width, max_height, static_cast<uint16_t>(c.get(STYLE)));
    }
  }
  const FontQueryResult q = font_metrics(rt.text.fonts, font);
  // The table is resolved after both tests, so a call without one never touches its address. A
  // block shorter than 512 bytes receives just the part that fits.
  if (c.get(EXPORT) != 0 && !is_old_image(rt.machine)) {
    const HostBytes table = c.bytes(EXPORT);
    font_export_widths(rt.text.fonts, q.font, {table.data, static_cast<size_t>(table.size)});
  }
  c.set(FONT_OUT, q.font);
  c.set(HEIGHT_OUT, q.height);
  c.set(METRIC_OUT, q.metric);
}

// Reads no registers: what is saved is the style in rt.text, so a program pushes before it sets a
// temporary style and pops after drawing.
void svc_push_text_style(Runtime& rt) { push_text_style(rt.text); }

void svc_set_text_style(Runtime& rt) {
  using namespace text_regs;
  const ServiceCall c(rt.machine);
  // The background is read signed because a negative value means no box: 0xFFFFFFFF arrives as -1.
  set_text_style(rt.text, c.get_signed(BACKGROUND), c.get(COLOUR), static_cast<uint16_t>(c.get(STYLE_FONT)));
}

void svc_draw_text(Runtime& rt) {
  using namespace text_regs;
  const ServiceCall c(rt.machine);
  draw_text(rt, text_state(rt), c.get(HANDLE), c.get_signed(X), c.get_signed(Y), text_argument(c));
}

void svc_pop_text_style(Runtime& rt) { pop_text_style(rt.text); }

// The push and pop rows have no .params, as their handlers take no arguments. The other rows list
// the same constants their handlers use, which keeps each register defined in one place.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_TEXT_EXTENT,
     .handler = svc_text_extent,
     .params = text_regs::EXTENT,
     .summary = "The size of a text in the current font.",
     .edges = "An empty text has width 0."},
    {.number = SVC_FONT_QUERY,
     .handler = svc_font_query,
     .params = text_regs::QUERY,
     .summary = "The metrics of a font, or, with a height limit, the best font for a text within the width and "
                "height limits and the style; optionally copies the font's width table out.",
     .edges = "Fonts are numbered from 0 in the order of the fonts file; an index past the last reports height "
              "and metric 0."},
    {.number = SVC_PUSH_TEXT_STYLE,
     .handler = svc_push_text_style,
     .summary = "Saves the text style (font, colours) on a stack.",
     .edges = "The stack holds 48 styles: past 47 pushes each push overwrites the top one."},
    {.number = SVC_SET_TEXT_STYLE,
     .handler = svc_set_text_style,
     .params = text_regs::SET_STYLE,
     .summary = "Sets the font and the colours services 57, 58 and 62 use."},
    {.number = SVC_DRAW_TEXT,
     .handler = svc_draw_text,
     .params = text_regs::DRAW,
     .summary = "Draws a text in the current font and colours, its top left corner at (x, y), on one line.",
     .edges = "No line breaking: a line feed draws as the glyph of code 127. Clipped to the bitmap's clip."},
    {.number = SVC_POP_TEXT_STYLE,
     .handler = svc_pop_text_style,
     .summary = "Restores the text style saved last.",
     .edges = "On an empty stack it restores the bottom entry again."},
};

}  // namespace

ServiceRows text_service_rows() { return ROWS; }

}  // namespace orva
