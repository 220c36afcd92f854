// Each service reads its arguments from fixed registers, runs one graphics
// operation and writes its results back. 16-bit arguments are sign-extended
// unless the row takes them unsigned. Handles that name no bitmap in use make
// the services that return values leave their result registers unchanged.
#include "graphics/graphics_services.h"

#include "graphics/colour_model.h"
#include "graphics/drawing.h"
#include "graphics/handle_drawing.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

RegisterFile& regs(Runtime& rt) { return rt.machine.regs; }
// A 16-bit argument, sign-extended.
int32_t arg16(Runtime& rt, uint32_t off) { return rt.machine.regs.sw(off); }
// A 32-bit argument (handles, colours).
uint32_t arg32(Runtime& rt, uint32_t off) { return rt.machine.regs.d(off); }

void svc_bitmap_create(Runtime& rt) {
  regs(rt).set_d(0x3C, bitmap_create(rt.graphics.bitmaps, arg16(rt, 0x8E), arg16(rt, 0x8C)));
}

// The screen stays: the presentation reads its pixels on the main thread.
void svc_bitmap_free(Runtime& rt) {
  const uint32_t handle = arg32(rt, 0x3C);
  if (handle == SCREEN_BITMAP) return;
  bitmap_free(rt.graphics.bitmaps, handle);
}

void svc_set_blend_level(Runtime& rt) {
  regs(rt).set_b(0xEF, rt.graphics.blend.set(regs(rt).b(0xEF)));
}

void svc_bitmap_get_info(Runtime& rt) {
  const Bitmap* b = bitmap_at(rt.graphics.bitmaps, arg32(rt, 0x3C));
  if (!b) return;
  regs(rt).set_w(0x8E, b->logical_width);
  regs(rt).set_w(0x8C, b->logical_height);
  regs(rt).set_w(0x8A, b->orientation);
}

void blit_service(Runtime& rt, bool keyed, bool invert) {
  blit(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg32(rt, 0x38), arg16(rt, 0x8A), arg16(rt, 0x88), arg16(rt, 0x86),
       arg16(rt, 0x84), keyed, invert);
}
void svc_blit(Runtime& rt) { blit_service(rt, false, false); }
void svc_blit_keyed(Runtime& rt) { blit_service(rt, true, false); }
void svc_blit_inverted(Runtime& rt) { blit_service(rt, false, true); }
void svc_blit_keyed_inverted(Runtime& rt) { blit_service(rt, true, true); }

// A negative source width selects the smooth copy, with its magnitude.
void scaled_blit_service(Runtime& rt, bool keyed) {
  const int32_t source_width = arg16(rt, 0x86);
  if (source_width < 0) {
    smooth_blit(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg16(rt, 0x82), arg16(rt, 0x80), arg32(rt, 0x38),
                arg16(rt, 0x8A), arg16(rt, 0x88), -source_width, arg16(rt, 0x84), keyed);
  } else {
    stretch_blit(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg16(rt, 0x82), arg16(rt, 0x80), arg32(rt, 0x38),
                 arg16(rt, 0x8A), arg16(rt, 0x88), source_width, arg16(rt, 0x84), keyed);
  }
}
void svc_stretch_blit(Runtime& rt) { scaled_blit_service(rt, false); }
void svc_stretch_blit_keyed(Runtime& rt) { scaled_blit_service(rt, true); }

void svc_bitmap_set_orientation(Runtime& rt) {
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, arg32(rt, 0x3C));
  if (b) bitmap_set_orientation(*b, regs(rt).w(0x8E));
}

// Corners both inclusive: the far corner is made exclusive.
void fill_rect_service(Runtime& rt, uint32_t fill, uint32_t frame) {
  fill_rect(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg16(rt, 0x8A) + 1, arg16(rt, 0x88) + 1, fill, frame);
}
void svc_fill_rect(Runtime& rt) { fill_rect_service(rt, arg32(rt, 0x38), arg32(rt, 0x34)); }
void svc_fill_rect_fill(Runtime& rt) { fill_rect_service(rt, arg32(rt, 0x38), COLOUR_NONE); }
void svc_fill_rect_frame(Runtime& rt) { fill_rect_service(rt, COLOUR_NONE, arg32(rt, 0x34)); }

void svc_draw_polyline(Runtime& rt) {
  const HostBytes points = far_bytes(rt.machine, 0xEF, 0x38);
  draw_polyline(rt, arg32(rt, 0x3C), regs(rt).w(0x8E), points.data, points.size, arg32(rt, 0x34));
}

void svc_set_pixel(Runtime& rt) { set_pixel(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg32(rt, 0x38)); }

void svc_get_pixel(Runtime& rt) {
  const std::optional<uint32_t> c = get_pixel(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C));
  if (c) regs(rt).set_d(0x38, *c);
}

void svc_adjust_colours(Runtime& rt) {
  const int32_t saturation = arg16(rt, 0x84);
  if (saturation == 0) {
    grey_rect(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg16(rt, 0x8A), arg16(rt, 0x88), arg16(rt, 0x82), arg16(rt, 0x80));
  } else {
    adjust_colours(rt, arg32(rt, 0x3C), arg16(rt, 0x8E), arg16(rt, 0x8C), arg16(rt, 0x8A), arg16(rt, 0x88), arg16(rt, 0x86),
                   saturation, arg16(rt, 0x82), arg16(rt, 0x80));
  }
}

void svc_fill_rect_size(Runtime& rt) {
  const int32_t x = arg16(rt, 0x8E), y = arg16(rt, 0x8C), w = arg16(rt, 0x8A), h = arg16(rt, 0x88);
  const uint32_t fill = arg32(rt, 0x38), frame = arg32(rt, 0x34);
  if (fill == COLOUR_GRADIENT || frame == COLOUR_GRADIENT) {
    gradient_rect(rt, arg32(rt, 0x3C), x, y, w, h, regs(rt).b(0xEA));
  } else {
    fill_rect(rt, arg32(rt, 0x3C), x, y, x + w, y + h, fill, frame);
  }
}

void svc_draw_ellipse(Runtime& rt) {
  const int32_t x = arg16(rt, 0x8E), y = arg16(rt, 0x8C);
  draw_ellipse(rt, arg32(rt, 0x3C), x, y, x + arg16(rt, 0x8A), y + arg16(rt, 0x88), arg32(rt, 0x38), arg32(rt, 0x34));
}

void svc_set_line_pattern(Runtime& rt) { regs(rt).set_d(0x30, set_line_pattern(rt.graphics, arg32(rt, 0x30))); }

void svc_bitmap_set_clip(Runtime& rt) {
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, arg32(rt, 0x3C));
  if (b) bitmap_set_clip(*b, arg16(rt, 0x8E), arg16(rt, 0x8C), arg16(rt, 0x8A), arg16(rt, 0x88));
}

void svc_bitmap_get_clip(Runtime& rt) {
  const Bitmap* b = bitmap_at(rt.graphics.bitmaps, arg32(rt, 0x3C));
  if (!b) return;
  const ClipBox c = bitmap_get_clip(*b);
  regs(rt).set_w(0x8E, static_cast<uint16_t>(c.x));
  regs(rt).set_w(0x8C, static_cast<uint16_t>(c.y));
  regs(rt).set_w(0x8A, static_cast<uint16_t>(c.width));
  regs(rt).set_w(0x88, static_cast<uint16_t>(c.height));
}

void svc_bitmap_build_mask(Runtime& rt) { bitmap_build_mask(rt, arg32(rt, 0x3C), arg32(rt, 0x38), arg32(rt, 0x34)); }

void svc_rgb_to_hsv(Runtime& rt) {
  RegisterFile& r = regs(rt);
  const Hsv c = rgb_to_hsv({r.b(0xE0), r.b(0xE1), r.b(0xE2)});
  r.set_b(0xE4, c.hue);
  r.set_b(0xE5, c.saturation);
  r.set_b(0xE6, c.value);
  r.set_b(0xE7, 0);
}

void svc_hsv_to_rgb(Runtime& rt) {
  RegisterFile& r = regs(rt);
  const Rgb c = hsv_to_rgb({r.b(0xE4), r.b(0xE5), r.b(0xE6)});
  r.set_b(0xE0, c.red);
  r.set_b(0xE1, c.green);
  r.set_b(0xE2, c.blue);
  r.set_b(0xE3, 0);
}

}  // namespace

void register_graphics_services(ServiceTable& table) {
  table.set(SVC_BITMAP_CREATE, svc_bitmap_create);
  table.set(SVC_BITMAP_FREE, svc_bitmap_free);
  table.set(SVC_SET_BLEND_LEVEL, svc_set_blend_level);
  table.set(SVC_BITMAP_GET_INFO, svc_bitmap_get_info);
  table.set(SVC_BLIT, svc_blit);
  table.set(SVC_STRETCH_BLIT, svc_stretch_blit);
  table.set(SVC_BLIT_KEYED, svc_blit_keyed);
  table.set(SVC_STRETCH_BLIT_KEYED, svc_stretch_blit_keyed);
  table.set(SVC_BITMAP_SET_ORIENTATION, svc_bitmap_set_orientation);
  table.set(SVC_FILL_RECT, svc_fill_rect);
  table.set(SVC_FILL_RECT_FILL, svc_fill_rect_fill);
  table.set(SVC_FILL_RECT_FRAME, svc_fill_rect_frame);
  table.set(SVC_DRAW_POLYLINE, svc_draw_polyline);
  table.set(SVC_SET_PIXEL, svc_set_pixel);
  table.set(SVC_GET_PIXEL, svc_get_pixel);
  table.set(SVC_ADJUST_COLOURS, svc_adjust_colours);
  table.set(SVC_FILL_RECT_SIZE, svc_fill_rect_size);
  table.set(SVC_DRAW_ELLIPSE, svc_draw_ellipse);
  table.set(SVC_BLIT_INVERTED, svc_blit_inverted);
  table.set(SVC_BLIT_KEYED_INVERTED, svc_blit_keyed_inverted);
  table.set(SVC_SET_LINE_PATTERN, svc_set_line_pattern);
  table.set(SVC_BITMAP_SET_CLIP, svc_bitmap_set_clip);
  table.set(SVC_BITMAP_GET_CLIP, svc_bitmap_get_clip);
  table.set(SVC_BITMAP_BUILD_MASK, svc_bitmap_build_mask);
  table.set(SVC_RGB_TO_HSV, svc_rgb_to_hsv);
  table.set(SVC_HSV_TO_RGB, svc_hsv_to_rgb);
}

}  // namespace orva
