/*
 * Connects the printing services to print_job and print_drawing. A handler with arguments or
 * results wraps the machine in a ServiceCall, reads and writes through the ServiceParam constants
 * and calls the print function in between. ROWS pairs the service numbers with the handlers and
 * with the same constants, so that a service's description and the cells its handler uses come
 * from one place. The handlers keep nothing themselves: job, page and font live in rt.print
 * between calls.
 */
#include "graphics/print_services.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "graphics/print_drawing.h"
#include "graphics/print_job.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

using namespace cell;

// -1 is 0xFFFFFFFF, the value print_rect skips as PRINT_NO_COLOUR. print_lines has no such test,
// but there the top byte 255 gives opacity 0, so the line is invisible as well.
constexpr const char* PRINT_COLOUR = "0xAARRGGBB with AA the transparency (0 opaque); -1 none";

namespace print_regs {
// The same cell means different things from service to service: D34 is the printable height here,
// and further down the ascent, the source width, the line colour and the frame colour. Use a
// constant with the service whose ServiceParams list names it.
constexpr ServiceParam STATUS = result(D3C, "status", "1 a job is open, 0 failed");
constexpr ServiceParam AREA_WIDTH = result(D38, "printable width", "points"),
                       AREA_HEIGHT = result(D34, "printable height", "points"),
                       RESOLUTION_X = result(D30, "horizontal resolution", "72"),
                       RESOLUTION_Y = result(D2C, "vertical resolution", "72");
constexpr ServiceParams BEGIN{STATUS, AREA_WIDTH, AREA_HEIGHT, RESOLUTION_X, RESOLUTION_Y};
constexpr ServiceParam PAGE_STATUS = result(BEF, "status", "1 done, 0 failed");
constexpr ServiceParams PAGE{PAGE_STATUS};

// Arguments and results share W8C and W8A, so the handler has to read both arguments before it
// writes either result.
constexpr ServiceParam FONT_SIZE = arg(W8C, "size", "points"),
                       FONT_STYLE = arg(W8A, "style bits", "bit 0 Courier (else Helvetica), bit 1 bold, bit 2 italic"),
                       SIZE_OUT = result(W8C, "size"), PRINT_SIZE = result(W8A, "print size", "size - 2");
constexpr ServiceParams SET_FONT{FONT_SIZE, FONT_STYLE, SIZE_OUT, PRINT_SIZE};

constexpr ServiceParam TEXT = far_arg(BEF, D38, "text", "UTF-8");
constexpr ServiceParam TEXT_WIDTH = result(D3C, "width", "points"), LINE_HEIGHT = result(D38, "12"),
                       ASCENT = result(D34, "10");
constexpr ServiceParams EXTENT{TEXT, TEXT_WIDTH, LINE_HEIGHT, ASCENT};
constexpr ServiceParam TEXT_X = sarg(D30, "x"), TEXT_Y = sarg(D2C, "y", "of the text's base line");
constexpr ServiceParams PRINT_TEXT{TEXT_X, TEXT_Y, TEXT};

// PAGE_X and PAGE_Y serve rectangles too; the sizes do not, as RECT_WIDTH and RECT_HEIGHT sit in
// D44 and D40, the cells of the source position here.
constexpr ServiceParam PAGE_X = sarg(D4C, "x"), PAGE_Y = sarg(D48, "y"), IMAGE_WIDTH = sarg(D2C, "width"),
                       IMAGE_HEIGHT = sarg(D28, "height"), BITMAP = arg(D38, "bitmap handle"),
                       SOURCE_X = sarg(D44, "source x"), SOURCE_Y = sarg(D40, "source y"),
                       SOURCE_WIDTH = sarg(D34, "source width"), SOURCE_HEIGHT = sarg(D30, "source height");
constexpr ServiceParams IMAGE{PAGE_X,   PAGE_Y,   IMAGE_WIDTH,  IMAGE_HEIGHT, BITMAP,
                              SOURCE_X, SOURCE_Y, SOURCE_WIDTH, SOURCE_HEIGHT};

constexpr ServiceParam POINTS = far_arg(BEF, D38, "points", "pairs of 32-bit x, y");
constexpr ServiceParam POINT_COUNT = arg(W8E, "point count"), LINE_COLOUR = arg(D34, "colour", PRINT_COLOUR);
constexpr ServiceParams LINES{POINTS, POINT_COUNT, LINE_COLOUR};

constexpr ServiceParam RECT_WIDTH = sarg(D44, "width"), RECT_HEIGHT = sarg(D40, "height"),
                       FILL = arg(D38, "fill colour", PRINT_COLOUR), FRAME = arg(D34, "frame colour", PRINT_COLOUR);
constexpr ServiceParams RECT{PAGE_X, PAGE_Y, RECT_WIDTH, RECT_HEIGHT, FILL, FRAME};
}  // namespace print_regs

using namespace print_regs;

void svc_print_begin(Runtime& rt) {
  const ServiceCall c(rt.machine);
  const std::optional<PrintableArea> area = print_begin(rt);
  c.set(STATUS, area ? 1 : 0);
  // Returning here leaves the four size cells as they were, so the caller has to look at the
  // status first.
  if (!area) return;
  c.set_signed(AREA_WIDTH, area->width);
  c.set_signed(AREA_HEIGHT, area->height);
  c.set_signed(RESOLUTION_X, area->resolution_x);
  c.set_signed(RESOLUTION_Y, area->resolution_y);
}

void svc_print_page_begin(Runtime& rt) { ServiceCall(rt.machine).set(PAGE_STATUS, print_page_begin(rt) ? 1 : 0); }

void svc_print_page_end(Runtime& rt) { ServiceCall(rt.machine).set(PAGE_STATUS, print_page_end(rt) ? 1 : 0); }

// No cell is written, so the caller cannot learn from this call whether the document was saved.
void svc_print_end(Runtime& rt) { print_end(rt); }

void svc_print_set_font(Runtime& rt) {
  const ServiceCall c(rt.machine);
  const PrintFontSizes sizes =
      print_set_font(rt.print, static_cast<uint16_t>(c.get(FONT_SIZE)), static_cast<uint16_t>(c.get(FONT_STYLE)));
  // A size of 12 comes back as 12 with print size 10.
  c.set(SIZE_OUT, sizes.size);
  c.set(PRINT_SIZE, sizes.print_size);
}

void svc_print_text_extent(Runtime& rt) {
  const ServiceCall c(rt.machine);
  // The text is read and measured before a result is written: LINE_HEIGHT goes to D38, which also
  // holds the text's offset, so setting it first would destroy the address. The 12 and 10 do not
  // depend on the font size.
  c.set_signed(TEXT_WIDTH, print_text_extent(rt.print, c.text(TEXT)));
  c.set(LINE_HEIGHT, 12);
  c.set(ASCENT, 10);
}

// The text's offset D[38] is a signed value in the image's calling
// convention; a negative one would lie before its block and so names no
// memory, which the unsigned reading of the far address already gives (an
// empty text). D[34] carries nothing the text needs.
void svc_print_text(Runtime& rt) {
  const ServiceCall c(rt.machine);
  print_text(rt.print, c.get_signed(TEXT_X), c.get_signed(TEXT_Y), c.text(TEXT));
}

void svc_print_image(Runtime& rt) {
  const ServiceCall c(rt.machine);
  // Takes the whole Runtime, unlike the other drawing calls, because the handle is looked up in
  // rt.graphics while the page is in rt.print.
  print_image(rt, c.get_signed(PAGE_X), c.get_signed(PAGE_Y), c.get_signed(IMAGE_WIDTH), c.get_signed(IMAGE_HEIGHT),
              c.get(BITMAP), c.get_signed(SOURCE_X), c.get_signed(SOURCE_Y), c.get_signed(SOURCE_WIDTH),
              c.get_signed(SOURCE_HEIGHT));
}

void svc_print_lines(Runtime& rt) {
  const ServiceCall c(rt.machine);
  const HostBytes bytes = c.bytes(POINTS);
  // A point takes 8 bytes, so a count of 10 with 44 bytes available is cut to 5, and fewer than 8
  // bytes give 0. Without the cut the copies below would read past the block.
  const uint64_t count = std::min<uint64_t>(c.get(POINT_COUNT), bytes.size / 8);
  std::vector<PrintPoint> points(count);
  for (uint64_t i = 0; i < count; ++i) {
    // Copied with memcpy because the address need not be aligned for a uint32_t; x is the first 4
    // bytes of a pair and y the next 4.
    std::memcpy(&points[i].x, bytes.data + 8 * i, 4);
    std::memcpy(&points[i].y, bytes.data + 8 * i + 4, 4);
  }
  print_lines(rt.print, points, c.get(LINE_COLOUR));
}

void svc_print_rect(Runtime& rt) {
  const ServiceCall c(rt.machine);
  // Colours are read unsigned, so that a -1 from the caller arrives as 0xFFFFFFFF and equals
  // PRINT_NO_COLOUR.
  print_rect(rt.print, c.get_signed(PAGE_X), c.get_signed(PAGE_Y), c.get_signed(RECT_WIDTH), c.get_signed(RECT_HEIGHT),
             c.get(FILL), c.get(FRAME));
}

constexpr const char* ON_A_PAGE =
    "Page coordinates are points from the top left of the printable area, y "
    "downward. Outside an open page nothing is drawn.";

// Designated initialisers have to follow the order of ServiceRow's fields. print_end takes and
// returns nothing, so its row leaves params at the default.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_PRINT_BEGIN,
     .handler = svc_print_begin,
     .params = BEGIN,
     .summary = "Opens a print job: one PDF document, shown in the desktop's viewer when the job ends. No print "
                "dialog.",
     .edges = "0 when no document can be made (the data folder's Printouts folder cannot take one); the size "
              "registers are then unchanged. A second call first ends the open job."},
    {.number = SVC_PRINT_PAGE_BEGIN,
     .handler = svc_print_page_begin,
     .params = PAGE,
     .summary = "Begins a page of the job.",
     .edges = "0 without a job or with a page already open."},
    {.number = SVC_PRINT_PAGE_END,
     .handler = svc_print_page_end,
     .params = PAGE,
     .summary = "Ends the open page.",
     .edges = "0 without an open page."},
    {.number = SVC_PRINT_END,
     .handler = svc_print_end,
     .summary = "Ends the job: an open page is ended, a document with pages is saved in the data folder's "
                "Printouts folder and shown.",
     .edges = "Without a job nothing happens; a failure to save is reported on standard error only."},
    {.number = SVC_PRINT_SET_FONT,
     .handler = svc_print_set_font,
     .params = SET_FONT,
     .summary = "Chooses the printed text's font; the text is drawn 2 points smaller than the size asked for. "
                "The font stays for later jobs.",
     .edges = "Printed text is always black."},
    {.number = SVC_PRINT_TEXT_EXTENT,
     .handler = svc_print_text_extent,
     .params = EXTENT,
     .summary = "The printed width of a text in the plain face of the print font, and the fixed line metrics 12 "
                "and 10.",
     .edges = "Bold and italic are not measured: the width is that of the plain face."},
    {.number = SVC_PRINT_TEXT,
     .handler = svc_print_text,
     .params = PRINT_TEXT,
     .summary = "Prints a line of text in the print font.",
     .edges = ON_A_PAGE},
    {.number = SVC_PRINT_IMAGE,
     .handler = svc_print_image,
     .params = IMAGE,
     .summary = "Prints a rectangle of a bitmap scaled into a rectangle of the page.",
     .edges = "The bitmap's orientation is ignored. Page coordinates are points from the top left of the "
              "printable area, y downward."},
    {.number = SVC_PRINT_LINES,
     .handler = svc_print_lines,
     .params = LINES,
     .summary = "Prints the connected lines p0-p1, p1-p2, ... through the points.",
     .edges = "Fewer than 2 points draw nothing; the count is cut to the whole points inside the block. Lines lie "
              "2 points lower than rectangles at the same coordinates."},
    {.number = SVC_PRINT_RECT,
     .handler = svc_print_rect,
     .params = RECT,
     .summary = "Prints a rectangle, filled and/or framed.",
     .edges = "Both colours -1 draw nothing. Rectangles sit half a top margin higher than text at the same y."},
};

}  // namespace

// ROWS has static storage, so the result may refer to it for the whole run.
ServiceRows print_service_rows() { return ROWS; }

}  // namespace orva
