/*
 * Connects three numbered services to the system-text functions: rows tie the numbers to handlers
 * and, where there are arguments, to the cells that hold them. A handler fetches its arguments
 * through ServiceCall, narrows them where needed and calls the function that does the work; only
 * drawing writes a result back. Init has to run before a draw, which otherwise returns 0.
 */
#include "graphics/system_text_services.h"

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "graphics/system_text.h"
#include "runtime/runtime.h"

namespace orva {
namespace {

using namespace cell;

namespace system_text_regs {
// Shares cell W80 with X below, so the x of a draw has to be stored after init has read its width.
constexpr ServiceParam SCRATCH_WIDTH = arg(W80, "scratch width", "at least 2048 is made");
constexpr ServiceParams INIT{SCRATCH_WIDTH};

constexpr ServiceParam DESTINATION = arg(D38, "destination bitmap handle");
constexpr ServiceParam TEXT = seg0_arg(D3C, "text", "UTF-8");
constexpr ServiceParam X = arg(W80, "x"), Y = arg(W82, "y", "of the box's top"), BOX_WIDTH = arg(W84, "box width"),
                       SIZE = arg(W86, "size", "pixel height, at most 256"),
                       FLAGS = arg(W88, "style flags",
                                   "bit 0 Courier, 4 Times (else Helvetica), 1 bold, 2 italic, 3 underline, 5 centre, "
                                   "6 right-align, 7 upwards (needs a background), 8 cut at a character, 9 cut at a "
                                   "space, 15 measure only");
constexpr ServiceParam BACKGROUND = arg(D44, "background colour", "-1 none");
constexpr ServiceParam COLOUR = arg(D48, "text colour");
// 5 bytes used at a drawn width of 40 give 40 x 65536 + 5 = 2621445.
constexpr ServiceParam RESULT = result(D40, "result", "bytes of text drawn + width x 65536; 0 nothing drawn");
constexpr ServiceParams DRAW{DESTINATION, TEXT, X, Y, BOX_WIDTH, SIZE, FLAGS, BACKGROUND, COLOUR, RESULT};
}  // namespace system_text_regs

void svc_system_text_init(Runtime& rt) {
  // Only the low 16 bits count: 65636 becomes 100, which system_text_init then raises to 2048.
  system_text_init(rt, static_cast<uint16_t>(ServiceCall(rt.machine).get(system_text_regs::SCRATCH_WIDTH)));
}

void svc_system_text_release(Runtime& rt) { system_text_release(rt); }

void svc_draw_system_text(Runtime& rt) {
  using namespace system_text_regs;
  const ServiceCall c(rt.machine);
  SystemTextRequest request;
  request.destination = c.get(DESTINATION);
  // The request holds a view, so the text's bytes have to stay in place until the draw returns.
  request.text = c.text(TEXT);
  // The cast zero-extends: 0xFFF0 gives x = 65520, not -16. The same holds for y, the box width
  // and the size.
  request.x = static_cast<uint16_t>(c.get(X));
  request.y = static_cast<uint16_t>(c.get(Y));
  request.box_width = static_cast<uint16_t>(c.get(BOX_WIDTH));
  request.size = static_cast<uint16_t>(c.get(SIZE));
  request.flags = static_cast<uint16_t>(c.get(FLAGS));
  // Kept at 32 bits so that 0xFFFFFFFF, no background, stays distinct from white, 0x00FFFFFF.
  request.background = c.get(BACKGROUND);
  request.colour = c.get(COLOUR);
  c.set(RESULT, draw_system_text(rt, request));
}

// The rows share one service number and are told apart by sub. Designated initialisers must follow
// the member order of ServiceRow.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SYSTEM_TEXT_INIT,
     .handler = svc_system_text_init,
     .params = system_text_regs::INIT,
     .summary = "Makes the scratch bitmap that text in system fonts is drawn through; call it once before "
                "HX_DRAW_SYSTEM_TEXT.",
     .edges = "The scratch bitmap takes a bitmap handle."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_SYSTEM_TEXT_RELEASE,
     .handler = svc_system_text_release,
     .summary = "Frees the scratch bitmap."},
    {.number = SVC_HOST_EXTENDED,
     .sub = HX_DRAW_SYSTEM_TEXT,
     .handler = svc_draw_system_text,
     .params = system_text_regs::DRAW,
     .summary = "Draws a line of text in an outline font (Helvetica, Courier or Times faces), anti-aliased, in a "
                "box of the destination bitmap: left-aligned, centred or right-aligned, optionally cut to the box.",
     .edges = "0 and nothing drawn without the scratch bitmap, with size 0, box width 0, an empty text, or when "
              "nothing fits a cutting box. Cutting at a space returns the bytes before that space."},
};

}  // namespace

ServiceRows system_text_service_rows() { return ROWS; }

}  // namespace orva
