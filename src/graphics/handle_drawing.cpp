/*
 * Bridges calls that carry bitmap handles to the view-based drawing operations. A handle is looked
 * up in the runtime's bitmap table, turned into a target or source view, and passed with the
 * shared graphics state to the overload of the same name that takes views. Two private resolvers
 * do that lookup and report an unusable orientation, so the drawing calls merely stop when a
 * resolver returns false. The order of lookups and early returns is visible to the user, because
 * it decides which messages appear and how often.
 */
#include "graphics/handle_drawing.h"

#include <cstdio>
#include <string_view>

#include "graphics/bitmap_text.h"
#include "graphics/blit.h"
#include "graphics/colour_effects.h"
#include "graphics/drawing.h"
#include "graphics/smooth_blit.h"
#include "graphics/text_key_names.h"
#include "platform/process/log_text.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

// The host is optional: without one the message goes to stderr, so a report is not lost when
// nothing can display it.
void show(Runtime& rt, std::string_view text) {
  if (rt.machine.host) {
    rt.machine.host->show_message(text);
  } else {
    write_log_line(stderr, "", text);
  }
}

// The two lines shown for a bitmap whose orientation is above 7: `role` is
// 'D' for the bitmap drawn into, 'S' for the one read.
[[gnu::cold]] void report_invalid_orientation(Runtime& rt, const Bitmap& b, char role) {
  char first[128];
  std::snprintf(first, sizeof first, "%c WH=(%d,%d) linelen=%d pBits=%p", role, b.physical_width, b.physical_height,
                b.line_length, static_cast<const void*>(b.pixels.get()));
  show(rt, first);
  // Large enough for the worst case: 8 characters of prefix, up to 11 for the number, a space, 8
  // hex digits and the terminator make 29. Orientation 8 with PC 0x1234 gives "ERR SO: 8
  // 00001234".
  char second[32];
  std::snprintf(second, sizeof second, "ERR SO: %d %8.8X", b.orientation, rt.machine.regs.d(reg::PC));
  show(rt, second);
}

// False has two causes: an unused handle fails silently, while a bitmap that target_view rejects
// is reported first. Callers must not use `view` after false.
[[gnu::always_inline]] inline bool target_of(Runtime& rt, uint32_t handle, DrawTarget& view) {
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, handle);
  if (!b) return false;
  if (target_view(*b, handle, view)) return true;
  report_invalid_orientation(rt, *b, 'D');
  return false;
}

// Differs from target_of in the view it fills and in the 'S' that marks the report.
[[gnu::always_inline]] inline bool source_of(Runtime& rt, uint32_t handle, DrawSource& view) {
  Bitmap* b = bitmap_at(rt.graphics.bitmaps, handle);
  if (!b) return false;
  if (source_view(*b, handle, view)) return true;
  report_invalid_orientation(rt, *b, 'S');
  return false;
}

}  // namespace

bool resolve_target(Runtime& rt, uint32_t handle, DrawTarget& view) { return target_of(rt, handle, view); }
bool resolve_source(Runtime& rt, uint32_t handle, DrawSource& view) { return source_of(rt, handle, view); }

std::optional<DrawTarget> resolve_target(Runtime& rt, uint32_t handle) {
  DrawTarget v;
  if (!target_of(rt, handle, v)) return std::nullopt;
  return v;
}

std::optional<DrawSource> resolve_source(Runtime& rt, uint32_t handle) {
  DrawSource v;
  if (!source_of(rt, handle, v)) return std::nullopt;
  return v;
}

void set_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y, uint32_t colour) {
  DrawTarget t;
  if (target_of(rt, handle, t)) set_pixel(rt.graphics, t, x, y, colour);
}

// Resolves the bitmap as a target although it only reads, so an invalid orientation is reported
// with 'D'. An empty result means the handle could not be resolved.
std::optional<uint32_t> get_pixel(Runtime& rt, uint32_t handle, int32_t x, int32_t y) {
  DrawTarget t;
  if (!target_of(rt, handle, t)) return std::nullopt;
  return get_pixel(t, x, y);
}

void draw_line(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  DrawTarget t;
  if (target_of(rt, handle, t)) draw_line(rt.graphics, t, x1, y1, x2, y2, colour);
}

void draw_polyline(Runtime& rt, uint32_t handle, uint32_t count, const uint8_t* points, uint64_t points_size,
                   uint32_t colour) {
  // Counted before the lookup, so a call without segments reports nothing even for an invalid
  // bitmap.
  const uint64_t segments = polyline_segments(count, points, points_size);
  if (segments == 0) return;
  DrawTarget t;
  if (target_of(rt, handle, t)) {
    draw_polyline(rt.graphics, t, count, points, points_size, colour);
    return;
  }
  // The failed lookup above already reported once, so the loop starts at 1: with 3 segments it
  // runs for 1 and 2, making three reports in all. For an unused handle these repeats stay silent.
  for (uint64_t i = 1; i < segments; ++i) target_of(rt, handle, t);
}

void fill_rect(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
               uint32_t frame) {
  DrawTarget t;
  if (target_of(rt, handle, t)) fill_rect(rt.graphics, t, x1, y1, x2, y2, fill, frame);
}

void draw_ellipse(Runtime& rt, uint32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
                  uint32_t outline) {
  DrawTarget t;
  if (target_of(rt, handle, t)) draw_ellipse(rt.graphics, t, x1, y1, x2, y2, fill, outline);
}

void blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, uint32_t src, int32_t sx, int32_t sy, int32_t w, int32_t h,
          bool keyed, bool invert) {
  DrawTarget t;
  // The destination comes first and ends the call on failure, so when both bitmaps are invalid
  // only the 'D' report appears.
  if (!target_of(rt, dst, t)) return;
  DrawSource s;
  if (!source_of(rt, src, s)) return;
  blit(rt.graphics, t, dx, dy, s, sx, sy, w, h, keyed, invert);
}

void stretch_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src, int32_t sx,
                  int32_t sy, int32_t sw, int32_t sh, bool keyed) {
  // Decided from the sizes alone, ahead of both lookups: a stretch that would read nothing shows
  // no orientation message.
  if (!stretch_blit_reads(dw, dh, sw, sh)) return;
  DrawTarget t;
  if (!target_of(rt, dst, t)) return;
  DrawSource s;
  if (!source_of(rt, src, s)) return;
  stretch_blit(rt.graphics, t, dx, dy, dw, dh, s, sx, sy, sw, sh, keyed);
}

void smooth_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh, bool keyed) {
  const SmoothPlan plan = plan_smooth_blit(dw, dh, sw, sh);
  if (plan.copy == SmoothCopy::Nothing) return;
  if (plan.copy == SmoothCopy::TwoPass) {
    // Each pass looks its bitmap up once the temporary one exists, so a
    // handle naming a free slot may name the temporary bitmap; a pass whose
    // bitmap cannot be used is left out and the other still runs.
    const int32_t tw = plan.temp_width, th = plan.temp_height;
    // The first pass shrinks or stretches the source into the temporary bitmap, the second draws
    // that onto the destination; `temp` is the target of one and the source of the other. Unlike
    // the direct copy below, an invalid source does not suppress the destination's report, so both
    // can appear, 'S' before 'D'.
    smooth_two_pass(
        rt.graphics, plan,
        [&](const DrawSource& temp) {
          DrawSource s;
          if (source_of(rt, src, s)) smooth_blit(rt.graphics, temp, 0, 0, tw, th, s, sx, sy, sw, sh, keyed);
        },
        [&](const DrawSource& temp) {
          DrawTarget t;
          if (target_of(rt, dst, t)) smooth_blit(rt.graphics, t, dx, dy, dw, dh, temp, 0, 0, tw, th, keyed);
        });
    return;
  }
  DrawTarget t;
  if (!target_of(rt, dst, t)) return;
  DrawSource s;
  if (!source_of(rt, src, s)) return;
  smooth_blit(rt.graphics, t, dx, dy, dw, dh, s, sx, sy, sw, sh, keyed);
}

// Goes straight to bitmap_at instead of a resolver, so no orientation report can arise here; an
// unused handle is ignored.
void bitmap_build_mask(Runtime& rt, uint32_t handle, uint32_t key1, uint32_t key2) {
  if (Bitmap* b = bitmap_at(rt.graphics.bitmaps, handle)) bitmap_build_mask(*b, key1, key2);
}

// The bitmap being changed is resolved as a source, so its invalid orientation is reported with
// 'S', not 'D'.
void adjust_colours(Runtime& rt, uint32_t handle, int32_t x, int32_t y, int32_t width, int32_t height, int32_t hue,
                    int32_t saturation, int32_t brightness, int32_t contrast) {
  DrawSource s;
  if (source_of(rt, handle, s))
    adjust_colours(rt.graphics, s, x, y, width, height, hue, saturation, brightness, contrast);
}

void grey_rect(Runtime& rt, uint32_t handle, int32_t x, int32_t y, int32_t width, int32_t height, int32_t brightness,
               int32_t contrast) {
  DrawSource s;
  if (source_of(rt, handle, s)) grey_rect(rt.graphics, s, x, y, width, height, brightness, contrast);
}

void gradient_rect(Runtime& rt, uint32_t handle, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t hue) {
  // Only zero stops here; negative sizes go on to the view overload.
  if (width == 0 || height == 0) return;  // nothing to paint: the bitmap is not looked at
  DrawTarget t;
  if (target_of(rt, handle, t)) gradient_rect(rt.graphics, t, x, y, width, height, hue);
}

void draw_text(Runtime& rt, TextState& state, uint32_t handle, int32_t x, int32_t y, std::span<uint8_t> text) {
  // Must stay ahead of the lookup, since it works on the caller's own bytes and that effect is due
  // even if nothing is drawn. The draw below uses the returned view, not `text`.
  const std::string_view s = prepare_text(state, text);
  DrawTarget t;
  if (target_of(rt, handle, t)) draw_text(rt.graphics, t, state, x, y, s);
}

}  // namespace orva
