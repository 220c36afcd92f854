// Each service reads the arguments its row names, runs one graphics
// operation and writes its results back. Handles that name no bitmap in use
// make the services that return values leave their result registers
// unchanged.
#include "graphics/graphics_services.h"

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "graphics/colour_model.h"
#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/handle_drawing.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

using namespace cell;

// The lowest byte is red, so 0x000000FF is pure red. Colours are read unsigned, so the -1 of this
// note reaches the drawing code as 0xFFFFFFFF.
constexpr const char* COLOUR_NOTE = "0x00BBGGRR; -1 none";

// The bitmap a service draws into or reads, and the rectangles and colours
// of the drawing services.
namespace bitmap_regs {
// The handlers fetch their arguments through these same constants, and the service table lists
// them, so changing a register here changes both the documented place and the one read. Keep sarg
// for values read with get_signed and arg for those read with get.
constexpr ServiceParam HANDLE = arg(D3C, "bitmap handle", "0 the screen, 1..99 made by the game");
constexpr ServiceParam WIDTH = sarg(W8E, "width"), HEIGHT = sarg(W8C, "height");
// The new handle lands in the register that the other bitmap and drawing services take their
// handle from, so a caller can go on with it directly. For the blits that register names the
// destination.
constexpr ServiceParam NEW_HANDLE = result(D3C, "handle", "0xFFFFFFFF when all 100 handles are in use");
constexpr ServiceParams CREATE{WIDTH, HEIGHT, NEW_HANDLE};
constexpr ServiceParams FREE{HANDLE};

// By the formula in the service's row, destination 100, colour 200 and level 51 give (5100 + 40800
// + 127) / 255 = 180.
constexpr ServiceParam LEVEL = arg(BEF, "blend level", "0 draws the colour as given, 255 keeps the destination");
// Sharing the argument's register means the old level overwrites the new one there; calling again
// with the register untouched puts the old level back.
constexpr ServiceParam PREVIOUS_LEVEL = result(BEF, "previous blend level");
constexpr ServiceParams BLEND{LEVEL, PREVIOUS_LEVEL};

// The orientation comes back in W8A, while SET_ORIENTATION takes it from W8E, where the logical
// width is returned. A caller that saves and restores it has to move the value.
constexpr ServiceParam LOGICAL_WIDTH = result(W8E, "logical width"), LOGICAL_HEIGHT = result(W8C, "logical height"),
                       ORIENTATION_OUT = result(W8A, "orientation");
constexpr ServiceParams INFO{HANDLE, LOGICAL_WIDTH, LOGICAL_HEIGHT, ORIENTATION_OUT};
constexpr ServiceParam ORIENTATION = arg(W8E, "orientation",
                                         "0..7: 1 turns a quarter, 2 half, 3 three quarters; 4..7 mirror "
                                         "those; odd values exchange width and height");
constexpr ServiceParams SET_ORIENTATION{HANDLE, ORIENTATION};

constexpr ServiceParam CLIP_X = sarg(W8E, "x", "-1 resets the clip to the whole bitmap"), CLIP_Y = sarg(W8C, "y"),
                       CLIP_WIDTH = sarg(W8A, "width"), CLIP_HEIGHT = sarg(W88, "height");
constexpr ServiceParams SET_CLIP{HANDLE, CLIP_X, CLIP_Y, CLIP_WIDTH, CLIP_HEIGHT};
// These match the registers that SET_CLIP reads, one for one, so a clip fetched by one service is
// already in place for the other.
constexpr ServiceParam CLIP_X_OUT = result(W8E, "x"), CLIP_Y_OUT = result(W8C, "y"),
                       CLIP_WIDTH_OUT = result(W8A, "width"), CLIP_HEIGHT_OUT = result(W88, "height");
constexpr ServiceParams GET_CLIP{HANDLE, CLIP_X_OUT, CLIP_Y_OUT, CLIP_WIDTH_OUT, CLIP_HEIGHT_OUT};

constexpr ServiceParam KEY1 = arg(D38, "key colour"), KEY2 = arg(D34, "second key colour");
constexpr ServiceParams BUILD_MASK{HANDLE, KEY1, KEY2};
}  // namespace bitmap_regs

namespace blit_regs {
constexpr ServiceParam DEST = arg(D3C, "destination handle"), DEST_X = sarg(W8E, "destination x"),
                       DEST_Y = sarg(W8C, "destination y"), SOURCE = arg(D38, "source handle"),
                       SOURCE_X = sarg(W8A, "source x"), SOURCE_Y = sarg(W88, "source y"), WIDTH = sarg(W86, "width"),
                       HEIGHT = sarg(W84, "height");
constexpr ServiceParams BLIT{DEST, DEST_X, DEST_Y, SOURCE, SOURCE_X, SOURCE_Y, WIDTH, HEIGHT};

// The copy size of BLIT, W86 and W84, becomes the source size here, and the destination gets W82
// and W80 for its own. The source width is the one size whose sign picks the scaling method.
constexpr ServiceParam DEST_WIDTH = sarg(W82, "destination width"), DEST_HEIGHT = sarg(W80, "destination height"),
                       SOURCE_WIDTH = sarg(W86, "source width", "below 0: smooth scaling from -W[86] columns"),
                       SOURCE_HEIGHT = sarg(W84, "source height");
constexpr ServiceParams STRETCH{DEST,   DEST_X,   DEST_Y,   DEST_WIDTH,   DEST_HEIGHT,
                                SOURCE, SOURCE_X, SOURCE_Y, SOURCE_WIDTH, SOURCE_HEIGHT};
}  // namespace blit_regs

namespace shape_regs {
using bitmap_regs::HANDLE;
// W8A and W88 hold the far corner for these services but a size for the SIZED and ELLIPSE ones
// below. Columns 10 to 19 are x1 10 and x2 19 here, but x 10 and width 10 there.
constexpr ServiceParam X1 = sarg(W8E, "x1"), Y1 = sarg(W8C, "y1"), X2 = sarg(W8A, "x2", "inclusive"),
                       Y2 = sarg(W88, "y2", "inclusive");
constexpr ServiceParam FILL = arg(D38, "fill colour", COLOUR_NOTE), FRAME = arg(D34, "frame colour", COLOUR_NOTE);
constexpr ServiceParams CORNERS{HANDLE, X1, Y1, X2, Y2, FILL, FRAME};
// The one-colour forms list just the colour register their handler reads; the handler fixes the
// other colour to COLOUR_NONE.
constexpr ServiceParams CORNERS_FILL{HANDLE, X1, Y1, X2, Y2, FILL};
constexpr ServiceParams CORNERS_FRAME{HANDLE, X1, Y1, X2, Y2, FRAME};

constexpr ServiceParam X = sarg(W8E, "x"), Y = sarg(W8C, "y"), WIDTH = sarg(W8A, "width"), HEIGHT = sarg(W88, "height");
// HUE matters just when one of these two colours is -2; svc_fill_rect_size does not read it
// otherwise.
constexpr ServiceParam SIZED_FILL = arg(D38, "fill colour", "0x00BBGGRR; -1 none; -2 a gradient"),
                       SIZED_FRAME = arg(D34, "frame colour", "0x00BBGGRR; -1 none; -2 a gradient"),
                       HUE = arg(BEA, "gradient hue");
constexpr ServiceParams SIZED{HANDLE, X, Y, WIDTH, HEIGHT, SIZED_FILL, SIZED_FRAME, HUE};
constexpr ServiceParam OUTLINE = arg(D34, "outline colour", COLOUR_NOTE);
constexpr ServiceParams ELLIPSE{HANDLE, X, Y, WIDTH, HEIGHT, FILL, OUTLINE};

constexpr ServiceParam POINT_COUNT = arg(W8E, "point count");
// Two registers together locate the block. The bytes call turns them into a pointer with a
// readable size, and that size bounds the walk along with the point count.
constexpr ServiceParam POINTS = far_arg(BEF, D38, "points", "16-bit x, y pairs");
constexpr ServiceParam LINE_COLOUR = arg(D34, "colour");
constexpr ServiceParams POLYLINE{HANDLE, POINT_COUNT, POINTS, LINE_COLOUR};

// The result shares D38 with the colour argument. As it is left alone outside the bitmap, a caller
// can preload a value that no colour uses to recognise that case.
constexpr ServiceParam PIXEL_COLOUR = arg(D38, "colour"), PIXEL_OUT = result(D38, "colour", "unchanged outside");
constexpr ServiceParams SET_PIXEL{HANDLE, X, Y, PIXEL_COLOUR};
constexpr ServiceParams GET_PIXEL{HANDLE, X, Y, PIXEL_OUT};

// With 0xF0F0F0F0 the top bits are 1111 0000, so four pixels are drawn and four skipped, and after
// 32 steps the pattern is back where it started.
constexpr ServiceParam PATTERN = arg(D30, "line pattern",
                                     "bit 31 decides each line pixel, then the pattern rotates left; 0xFFFFFFFF solid"),
                       PREVIOUS_PATTERN = result(D30, "previous pattern");
constexpr ServiceParams LINE_PATTERN{PATTERN, PREVIOUS_PATTERN};
}  // namespace shape_regs

namespace colour_regs {
using bitmap_regs::HANDLE;
using shape_regs::X, shape_regs::Y, shape_regs::WIDTH, shape_regs::HEIGHT;
// This hue is signed and lives in W86, unlike the gradient's unsigned one in BEA, because a
// negative value has to be told apart as the request to keep the pixel's own hue.
constexpr ServiceParam HUE = sarg(W86, "hue", "-1 keeps it"),
                       SATURATION = sarg(W84, "saturation", "-1 keeps it; 0 turns the rectangle grey"),
                       BRIGHTNESS = sarg(W82, "brightness"), CONTRAST = sarg(W80, "contrast");
constexpr ServiceParams ADJUST{HANDLE, X, Y, WIDTH, HEIGHT, HUE, SATURATION, BRIGHTNESS, CONTRAST};

constexpr ServiceParam RED = arg(BE0, "red"), GREEN = arg(BE1, "green"), BLUE = arg(BE2, "blue");
// The fourth byte is written as 0 so that no byte of the run BE4 to BE7 keeps an old value after
// the call; RGB_ZERO does the same for BE0 to BE3.
constexpr ServiceParam HUE_OUT = result(BE4, "hue"), SATURATION_OUT = result(BE5, "saturation"),
                       VALUE_OUT = result(BE6, "value"), HSV_ZERO = result(BE7, "0");
constexpr ServiceParams TO_HSV{RED, GREEN, BLUE, HUE_OUT, SATURATION_OUT, VALUE_OUT, HSV_ZERO};
// The inputs here are the registers TO_HSV writes, and the outputs are those it reads, so
// converting there and back needs no moves between registers.
constexpr ServiceParam HUE_IN = arg(BE4, "hue"), SATURATION_IN = arg(BE5, "saturation"), VALUE_IN = arg(BE6, "value");
constexpr ServiceParam RED_OUT = result(BE0, "red"), GREEN_OUT = result(BE1, "green"), BLUE_OUT = result(BE2, "blue"),
                       RGB_ZERO = result(BE3, "0");
constexpr ServiceParams TO_RGB{HUE_IN, SATURATION_IN, VALUE_IN, RED_OUT, GREEN_OUT, BLUE_OUT, RGB_ZERO};
}  // namespace colour_regs

void svc_bitmap_create(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  // Both sizes are read signed, so a negative width arrives with its sign. A failed creation is
  // reported through the same register as a handle, so the caller has to compare it with
  // 0xFFFFFFFF before using it.
  c.set(NEW_HANDLE, bitmap_create(rt.graphics.bitmaps, c.get_signed(WIDTH), c.get_signed(HEIGHT)));
}

// The screen stays: the presentation reads its pixels on the main thread.
void svc_bitmap_free(Runtime& rt) {
  const uint32_t handle = ServiceCall(rt.machine).get(bitmap_regs::HANDLE);
  if (handle == SCREEN_BITMAP) return;
  bitmap_free(rt.graphics.bitmaps, handle);
}

void svc_set_blend_level(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  // The level lives in the shared graphics state, where the drawing operations pick it up at each
  // call, so it holds until the next change. The argument is consumed before the previous level
  // replaces it in the register.
  c.set(PREVIOUS_LEVEL, rt.graphics.blend.set(static_cast<uint8_t>(c.get(LEVEL))));
}

void svc_bitmap_get_info(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  const Bitmap* b = bitmap_at(rt.graphics.bitmaps, c.get(HANDLE));
  // An unknown handle ends the call without any status: the caller just finds its old register
  // values.
  if (!b) return;
  c.set(LOGICAL_WIDTH, b->logical_width);
  c.set(LOGICAL_HEIGHT, b->logical_height);
  c.set(ORIENTATION_OUT, b->orientation);
}

// The four blit services share these eight registers and differ by two flags: keyed leaves the
// destination alone where the source's mask hides a pixel, and invert writes 255 minus each byte.
void blit_service(Runtime& rt, bool keyed, bool invert) {
  using namespace blit_regs;
  const ServiceCall c(rt.machine);
  blit(rt, c.get(DEST), c.get_signed(DEST_X), c.get_signed(DEST_Y), c.get(SOURCE), c.get_signed(SOURCE_X),
       c.get_signed(SOURCE_Y), c.get_signed(WIDTH), c.get_signed(HEIGHT), keyed, invert);
}
void svc_blit(Runtime& rt) { blit_service(rt, false, false); }
void svc_blit_keyed(Runtime& rt) { blit_service(rt, true, false); }
void svc_blit_inverted(Runtime& rt) { blit_service(rt, false, true); }
void svc_blit_keyed_inverted(Runtime& rt) { blit_service(rt, true, true); }

// A negative source width selects the smooth copy, with its magnitude.
void scaled_blit_service(Runtime& rt, bool keyed) {
  using namespace blit_regs;
  const ServiceCall c(rt.machine);
  const int32_t source_width = c.get_signed(SOURCE_WIDTH);
  const uint32_t dest = c.get(DEST), source = c.get(SOURCE);
  const int32_t dx = c.get_signed(DEST_X), dy = c.get_signed(DEST_Y), dw = c.get_signed(DEST_WIDTH),
                dh = c.get_signed(DEST_HEIGHT), sx = c.get_signed(SOURCE_X), sy = c.get_signed(SOURCE_Y),
                sh = c.get_signed(SOURCE_HEIGHT);
  // A source width of -64 calls smooth_blit with 64 columns, and 64 calls stretch_blit with 64.
  // Zero takes the second path too, where a size below 1 draws nothing. The other sizes go through
  // with their sign.
  if (source_width < 0) {
    smooth_blit(rt, dest, dx, dy, dw, dh, source, sx, sy, -source_width, sh, keyed);
  } else {
    stretch_blit(rt, dest, dx, dy, dw, dh, source, sx, sy, source_width, sh, keyed);
  }
}
void svc_stretch_blit(Runtime& rt) { scaled_blit_service(rt, false); }
void svc_stretch_blit_keyed(Runtime& rt) { scaled_blit_service(rt, true); }

void svc_bitmap_set_orientation(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, c.get(HANDLE));
  // No range check happens here: a value above 7 is handed on and takes effect at the next
  // drawing, as the service's row tells.
  if (b) bitmap_set_orientation(*b, static_cast<uint16_t>(c.get(ORIENTATION)));
}

// Corners both inclusive: the far corner is made exclusive.
void fill_rect_service(Runtime& rt, uint32_t fill, uint32_t frame) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  // With x1 10 and x2 19, fill_rect gets 10 and 20. Framed, its upright lines run in columns 10
  // and 19 and the fill covers 11 to 18; unframed, the fill covers 10 to 19. Equal corners still
  // give one pixel, as 5 and 5 become 5 and 6.
  fill_rect(rt, c.get(HANDLE), c.get_signed(X1), c.get_signed(Y1), c.get_signed(X2) + 1, c.get_signed(Y2) + 1, fill,
            frame);
}
void svc_fill_rect(Runtime& rt) {
  const ServiceCall c(rt.machine);
  fill_rect_service(rt, c.get(shape_regs::FILL), c.get(shape_regs::FRAME));
}
void svc_fill_rect_fill(Runtime& rt) {
  // D34 is not read, so an old value there cannot add a frame. COLOUR_NONE as the frame also lets
  // the fill reach the outer edge, since no ring is kept free for it.
  fill_rect_service(rt, ServiceCall(rt.machine).get(shape_regs::FILL), COLOUR_NONE);
}
void svc_fill_rect_frame(Runtime& rt) {
  // The fill register is not read and the inside stays untouched. The frame is drawn as four lines
  // that use and advance the line pattern, so a dashed pattern gives a dashed frame.
  fill_rect_service(rt, COLOUR_NONE, ServiceCall(rt.machine).get(shape_regs::FRAME));
}

void svc_draw_polyline(Runtime& rt) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  const HostBytes points = c.bytes(POINTS);
  // The block size goes along because the count may promise more than the block holds: 10 points
  // announced over 30 readable bytes leave 7 whole points of 4 bytes, which make 6 lines.
  draw_polyline(rt, c.get(HANDLE), static_cast<uint16_t>(c.get(POINT_COUNT)), points.data, points.size,
                c.get(LINE_COLOUR));
}

void svc_set_pixel(Runtime& rt) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  set_pixel(rt, c.get(HANDLE), c.get_signed(X), c.get_signed(Y), c.get(PIXEL_COLOUR));
}

void svc_get_pixel(Runtime& rt) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  const std::optional<uint32_t> colour = get_pixel(rt, c.get(HANDLE), c.get_signed(X), c.get_signed(Y));
  if (colour) c.set(PIXEL_OUT, *colour);
}

void svc_adjust_colours(Runtime& rt) {
  using namespace colour_regs;
  const ServiceCall c(rt.machine);
  const uint32_t handle = c.get(HANDLE);
  const int32_t x = c.get_signed(X), y = c.get_signed(Y), w = c.get_signed(WIDTH), h = c.get_signed(HEIGHT);
  const int32_t saturation = c.get_signed(SATURATION);
  // Zero needs its own path because adjust_colours leaves a pixel alone when its saturation comes
  // out as 0, so the request to turn grey would change nothing there. grey_rect takes no hue, so
  // W86 is ignored on this path.
  if (saturation == 0) {
    grey_rect(rt, handle, x, y, w, h, c.get_signed(BRIGHTNESS), c.get_signed(CONTRAST));
  } else {
    adjust_colours(rt, handle, x, y, w, h, c.get_signed(HUE), saturation, c.get_signed(BRIGHTNESS),
                   c.get_signed(CONTRAST));
  }
}

void svc_fill_rect_size(Runtime& rt) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  const int32_t x = c.get_signed(X), y = c.get_signed(Y), w = c.get_signed(WIDTH), h = c.get_signed(HEIGHT);
  const uint32_t fill = c.get(SIZED_FILL), frame = c.get(SIZED_FRAME);
  // One gradient colour is enough to choose the gradient, and the other colour is then dropped:
  // fill -2 with a red frame paints no frame. Width and height keep their sign, since it sets the
  // gradient's direction.
  if (fill == COLOUR_GRADIENT || frame == COLOUR_GRADIENT) {
    gradient_rect(rt, c.get(HANDLE), x, y, w, h, static_cast<uint8_t>(c.get(HUE)));
  } else {
    // x + w is already exclusive, so nothing is added as in the corner services: x 10 and width 5
    // cover columns 10 to 14. A width of -5 gives corners 10 and 5, which fill_rect sorts to cover
    // 5 to 9.
    fill_rect(rt, c.get(HANDLE), x, y, x + w, y + h, fill, frame);
  }
}

void svc_draw_ellipse(Runtime& rt) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  const int32_t x = c.get_signed(X), y = c.get_signed(Y);
  // The far edges are exclusive again. Unlike a frame, an outline of -1 does not go away:
  // draw_ellipse gives it the fill colour. Width 0 with height 10 at y 5 becomes a line from 5 to
  // 15, both ends included.
  draw_ellipse(rt, c.get(HANDLE), x, y, x + c.get_signed(WIDTH), y + c.get_signed(HEIGHT), c.get(FILL), c.get(OUTLINE));
}

void svc_set_line_pattern(Runtime& rt) {
  using namespace shape_regs;
  const ServiceCall c(rt.machine);
  // Line drawing rotates the stored pattern, so the value returned is its current state and may
  // differ from the one last set: 0xF0F0F0F0 comes back as 0x0F0F0F0F after four pixels. Putting
  // it back later resumes the dashes where they stopped.
  c.set(PREVIOUS_PATTERN, set_line_pattern(rt.graphics, c.get(PATTERN)));
}

void svc_bitmap_set_clip(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, c.get(HANDLE));
  // Nothing is adjusted here: the four values go on with their signs, because -1 in x is the
  // request to reset the clip and negative positions are accepted input.
  if (b)
    bitmap_set_clip(*b, c.get_signed(CLIP_X), c.get_signed(CLIP_Y), c.get_signed(CLIP_WIDTH),
                    c.get_signed(CLIP_HEIGHT));
}

void svc_bitmap_get_clip(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  const Bitmap* b = bitmap_at(rt.graphics.bitmaps, c.get(HANDLE));
  if (!b) return;
  const ClipBox clip = bitmap_get_clip(*b);
  c.set_signed(CLIP_X_OUT, clip.x);
  c.set_signed(CLIP_Y_OUT, clip.y);
  c.set_signed(CLIP_WIDTH_OUT, clip.width);
  c.set_signed(CLIP_HEIGHT_OUT, clip.height);
}

void svc_bitmap_build_mask(Runtime& rt) {
  using namespace bitmap_regs;
  const ServiceCall c(rt.machine);
  // The mask serves more than the keyed blits: the colour effects skip the pixels it marks too, so
  // building one changes what later adjusting and greying can touch.
  bitmap_build_mask(rt, c.get(HANDLE), c.get(KEY1), c.get(KEY2));
}

void svc_rgb_to_hsv(Runtime& rt) {
  using namespace colour_regs;
  const ServiceCall c(rt.machine);
  // Pure green shows the scale: (0, 255, 0) gives hue 0 / 6 + 85 = 85, with saturation and value
  // 255. A grey input comes back with hue 0 and saturation 0.
  const Hsv hsv = rgb_to_hsv(
      {static_cast<uint8_t>(c.get(RED)), static_cast<uint8_t>(c.get(GREEN)), static_cast<uint8_t>(c.get(BLUE))});
  c.set(HUE_OUT, hsv.hue);
  c.set(SATURATION_OUT, hsv.saturation);
  c.set(VALUE_OUT, hsv.value);
  c.set(HSV_ZERO, 0);
}

void svc_hsv_to_rgb(Runtime& rt) {
  using namespace colour_regs;
  const ServiceCall c(rt.machine);
  // Hue 85 with saturation and value 255 falls in sector 85 / 42 = 2 with f = 6. There t = ((6 -
  // 246) x 255 + 62730) x 255 / 67830 = 5, which is the blue byte of the result (0, 255, 5).
  const Rgb rgb = hsv_to_rgb({static_cast<uint8_t>(c.get(HUE_IN)), static_cast<uint8_t>(c.get(SATURATION_IN)),
                              static_cast<uint8_t>(c.get(VALUE_IN))});
  c.set(RED_OUT, rgb.red);
  c.set(GREEN_OUT, rgb.green);
  c.set(BLUE_OUT, rgb.blue);
  c.set(RGB_ZERO, 0);
}

constexpr const char* CLIPPED = "Drawing stays inside the bitmap's clip rectangle; nothing is reported.";
// Used by three of the four blit rows; the keyed row has its own note and points to service 36 for
// clipping, so a change of the clipping rules is described here.
constexpr const char* BLIT_EDGES =
    "The copy is clipped to the destination's clip and the source's clip: a "
    "source rectangle past the source's clip is shortened, the destination "
    "position stays. Unknown handles draw nothing.";
// Other services appear in these texts as plain digits, so renumbering a service means searching
// the texts as well.
constexpr const char* STRETCH_EDGES =
    "Sizes below 1 draw nothing; equal sizes copy as service 36 does. The smooth "
    "form averages the covered source pixels; shrinking one way and enlarging "
    "the other goes through a temporary bitmap (nothing is drawn when no handle "
    "is free for it).";

// Each row joins a service number to its handler, its register list and its description. The list
// has to name what the handler reads and writes: nothing in the table ties the two together, and a
// mismatch still compiles. Designated initialisers must follow the struct's field order, and a
// field left out, such as the edges of the RGB to HSV row, takes its default.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_BITMAP_CREATE,
     .handler = svc_bitmap_create,
     .params = bitmap_regs::CREATE,
     .summary = "Makes an off-screen bitmap, all pixels colour 0, its clip the whole bitmap; the lowest free handle "
                "is used.",
     .edges = "A negative width counts as its magnitude."},
    {.number = SVC_BITMAP_FREE,
     .handler = svc_bitmap_free,
     .params = bitmap_regs::FREE,
     .summary = "Frees a bitmap; its handle is handed out again later.",
     .edges = "Handle 0, the screen, is never freed; an unknown handle does nothing."},
    {.number = SVC_SET_BLEND_LEVEL,
     .handler = svc_set_blend_level,
     .params = bitmap_regs::BLEND,
     .summary = "Sets how much of the destination shows through everything drawn afterwards: each colour byte "
                "becomes (destination x level + colour x (255 - level) + 127) / 255.",
     .edges = "The first call returns 0. Colour effects and picture loading write directly."},
    {.number = SVC_BITMAP_GET_INFO,
     .handler = svc_bitmap_get_info,
     .params = bitmap_regs::INFO,
     .summary = "The bitmap's logical size (as its orientation shows it) and its orientation.",
     .edges = "An unknown handle leaves the three registers unchanged."},
    {.number = SVC_BLIT,
     .handler = svc_blit,
     .params = blit_regs::BLIT,
     .summary = "Copies a rectangle of the source bitmap to the destination.",
     .edges = BLIT_EDGES},
    {.number = SVC_STRETCH_BLIT,
     .handler = svc_stretch_blit,
     .params = blit_regs::STRETCH,
     .summary = "Copies a rectangle of the source scaled to the destination rectangle, by repeating or dropping "
                "pixels, or smoothly when W[86] is negative. The source's key mask is ignored.",
     .edges = STRETCH_EDGES},
    {.number = SVC_BLIT_KEYED,
     .handler = svc_blit_keyed,
     .params = blit_regs::BLIT,
     .summary = "Copies as service 36 does, leaving the destination unchanged where the source's key mask hides "
                "a pixel.",
     .edges = "A source without a key mask copies everything. The copy is clipped as service 36's is."},
    {.number = SVC_STRETCH_BLIT_KEYED,
     .handler = svc_stretch_blit_keyed,
     .params = blit_regs::STRETCH,
     .summary = "Scales as service 37 does, leaving the destination unchanged where the source's key mask hides "
                "the pixel.",
     .edges = "In the smooth form a destination pixel mixing hidden and shown source pixels gets the shown ones' "
              "share only (it comes out darker); through a temporary bitmap hidden parts come out black."},
    {.number = SVC_BITMAP_SET_ORIENTATION,
     .handler = svc_bitmap_set_orientation,
     .params = bitmap_regs::SET_ORIENTATION,
     .summary = "Turns or mirrors how the bitmap's logical coordinates map to its pixels; the clip becomes the "
                "whole bitmap.",
     .edges = "A value above 7 makes the next drawing with the bitmap show an error message and draw nothing."},
    {.number = SVC_FILL_RECT,
     .handler = svc_fill_rect,
     .params = shape_regs::CORNERS,
     .summary = "Fills a rectangle given by two corners, both inclusive, and frames it with a one-pixel ring.",
     .edges = "The corners may come in any order. With both colours -1 nothing changes (the area still counts as "
              "drawn). Clipped to the bitmap's clip."},
    {.number = SVC_FILL_RECT_FILL,
     .handler = svc_fill_rect_fill,
     .params = shape_regs::CORNERS_FILL,
     .summary = "Fills a rectangle given by two corners, both inclusive, without a frame.",
     .edges = CLIPPED},
    {.number = SVC_FILL_RECT_FRAME,
     .handler = svc_fill_rect_frame,
     .params = shape_regs::CORNERS_FRAME,
     .summary = "Draws the one-pixel frame of a rectangle given by two corners, both inclusive.",
     .edges = CLIPPED},
    {.number = SVC_DRAW_POLYLINE,
     .handler = svc_draw_polyline,
     .params = shape_regs::POLYLINE,
     .summary = "Draws connected lines through the points with the line pattern.",
     .edges = "Fewer than 2 points draw nothing; the count is cut to the whole points inside the block."},
    {.number = SVC_SET_PIXEL,
     .handler = svc_set_pixel,
     .params = shape_regs::SET_PIXEL,
     .summary = "Sets one pixel.",
     .edges = "Outside the clip nothing is drawn; the line pattern is not used."},
    {.number = SVC_GET_PIXEL,
     .handler = svc_get_pixel,
     .params = shape_regs::GET_PIXEL,
     .summary = "Reads one pixel's colour.",
     .edges = "The clip does not matter, the logical size does: outside it (x = width included) D[38] keeps its "
              "value."},
    {.number = SVC_ADJUST_COLOURS,
     .handler = svc_adjust_colours,
     .params = colour_regs::ADJUST,
     .summary = "Changes hue, saturation, brightness and contrast in a rectangle; saturation 0 turns it grey with "
                "the brightness and contrast given.",
     .edges = "Pixels the key mask hides are never changed. Writes directly, whatever the blend level."},
    {.number = SVC_FILL_RECT_SIZE,
     .handler = svc_fill_rect_size,
     .params = shape_regs::SIZED,
     .summary = "Fills and frames a rectangle given by its top left corner and size; a colour of -2 draws a "
                "gradient of the hue instead.",
     .edges = "A negative width or height turns the gradient's direction. Clipped to the bitmap's clip."},
    {.number = SVC_DRAW_ELLIPSE,
     .handler = svc_draw_ellipse,
     .params = shape_regs::ELLIPSE,
     .summary = "Draws the ellipse inside the box from (x, y) to (x + width, y + height), filled and outlined.",
     .edges = "A box of zero width or height becomes a line. With both colours -1 the outline is drawn in white "
              "(-1 has 255 in every colour byte)."},
    {.number = SVC_BLIT_INVERTED,
     .handler = svc_blit_inverted,
     .params = blit_regs::BLIT,
     .summary = "Copies as service 36 does, with every colour byte inverted (255 - byte).",
     .edges = BLIT_EDGES},
    {.number = SVC_BLIT_KEYED_INVERTED,
     .handler = svc_blit_keyed_inverted,
     .params = blit_regs::BLIT,
     .summary = "Copies as service 38 does, with every colour byte inverted.",
     .edges = BLIT_EDGES},
    {.number = SVC_SET_LINE_PATTERN,
     .handler = svc_set_line_pattern,
     .params = shape_regs::LINE_PATTERN,
     .summary = "Sets the dash pattern of lines and polylines; dashes continue from one line to the next.",
     .edges = "A zero-length line draws its pixel whatever the pattern."},
    {.number = SVC_BITMAP_SET_CLIP,
     .handler = svc_bitmap_set_clip,
     .params = bitmap_regs::SET_CLIP,
     .summary = "Sets the rectangle the drawing services draw inside.",
     .edges = "Negative x or y become 0, a right or bottom edge past the bitmap becomes its edge; an empty clip "
              "draws nothing."},
    {.number = SVC_BITMAP_GET_CLIP,
     .handler = svc_bitmap_get_clip,
     .params = bitmap_regs::GET_CLIP,
     .summary = "Reads the clip rectangle.",
     .edges = "An unknown handle leaves the four registers unchanged."},
    {.number = SVC_BITMAP_BUILD_MASK,
     .handler = svc_bitmap_build_mask,
     .params = bitmap_regs::BUILD_MASK,
     .summary = "Builds the bitmap's key mask: the pixels of either key colour become hidden for the keyed "
                "blits.",
     .edges = "Give the same colour twice for one key."},
    {
        .number = SVC_RGB_TO_HSV,
        .handler = svc_rgb_to_hsv,
        .params = colour_regs::TO_HSV,
        .summary = "Converts a colour to hue, saturation and value, each 0..255: (255, 0, 0) gives (0, 255, 255).",
    },
    {.number = SVC_HSV_TO_RGB,
     .handler = svc_hsv_to_rgb,
     .params = colour_regs::TO_RGB,
     .summary = "Converts hue, saturation and value back to a colour.",
     .edges = "Saturation 0 gives (value, value, value); the round trip is not exact (85, 255, 255 gives 0, 255, "
              "5)."},
};

}  // namespace

// ROWS has static storage, so the rows handed out here stay valid for the rest of the run.
ServiceRows graphics_service_rows() { return ROWS; }

}  // namespace orva
