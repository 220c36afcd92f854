// The straight copy. It clips once against both clip rectangles, then runs
// one row loop chosen by mode and blend level.
#include "graphics/blit.h"

#include "graphics/blit_rows.h"
#include "graphics/graphics_state.h"

namespace orva {

namespace {

// One axis of the clip: returns false when nothing is left.
// Positions are widened so that no argument can overflow; what is left lies
// inside both clips.
__attribute__((always_inline)) inline bool clip_axis(int32_t& s32, int32_t& d32, int32_t& len32, int32_t src_lo,
                                                    int32_t src_hi, int32_t dst_lo, int32_t dst_hi) {
  int64_t s = s32, d = d32, len = len32;
  if (len <= 0) return false;
  if (s < src_lo) {
    const int64_t n = src_lo - s;
    len -= n;
    if (len <= 0) return false;
    d += n;
    s = src_lo;
  }
  if (s + len > src_hi) {
    len = src_hi - s;
    if (len <= 0) return false;
  }
  if (d < dst_lo) {
    const int64_t n = dst_lo - d;
    len -= n;
    if (len <= 0) return false;
    s += n;
    d = dst_lo;
  }
  if (d + len > dst_hi) {
    len = dst_hi - d;
    if (len <= 0) return false;
  }
  s32 = static_cast<int32_t>(s);
  d32 = static_cast<int32_t>(d);
  len32 = static_cast<int32_t>(len);
  return true;
}

constexpr ptrdiff_t PIXEL = BYTES_PER_PIXEL;

}  // namespace

void blit(GraphicsState& g, const DrawTarget& target, int32_t dx, int32_t dy, const DrawSource& source,
          int32_t sx, int32_t sy, int32_t w, int32_t h, bool keyed, bool invert) {
  const DrawTarget* t = &target;
  const DrawSource* s = &source;
  if (!clip_axis(sx, dx, w, s->clip_left, s->clip_right, t->clip_left, t->clip_right)) return;
  if (!clip_axis(sy, dy, h, s->clip_top, s->clip_bottom, t->clip_top, t->clip_bottom)) return;

  const bool use_mask = keyed && s->has_mask();
  const BlendLevel level = g.blend;
  const bool same_bitmap = t->bitmap == s->bitmap;
  const bool forward = t->xstep == PIXEL && s->xstep == PIXEL;
  const bool backward = t->xstep == -PIXEL && s->xstep == -PIXEL;
  if (!same_bitmap && (forward || backward)) {
    const ContiguousRow row = contiguous_row_for(use_mask, invert, level.active());
    // Running backwards, the row's lowest address holds its last pixel.
    const ptrdiff_t last = backward ? w - 1 : 0;
    for (int32_t r = 0; r < h; ++r) {
      uint8_t* d = t->pixel(dx, dy + r) - last * PIXEL;
      const uint8_t* p = s->pixel(sx, sy + r) - last * PIXEL;
      const uint8_t* m = use_mask ? &s->mask_start[sx * s->mask_xstep + (sy + r) * s->mask_ystep] - last : nullptr;
      row(d, p, m, w, level);
    }
  } else {
    const SteppedRow row = stepped_row_for(use_mask, invert, level.active());
    for (int32_t r = 0; r < h; ++r) {
      const uint8_t* m = use_mask ? &s->mask_start[sx * s->mask_xstep + (sy + r) * s->mask_ystep] : nullptr;
      row(t->pixel(dx, dy + r), t->xstep, s->pixel(sx, sy + r), s->xstep, m, s->mask_xstep, w, level);
    }
  }
  if (t->is_screen()) dirty_rect_add(g, dx, dy, dx + w, dy + h);
}

}  // namespace orva
