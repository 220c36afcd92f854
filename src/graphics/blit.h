// Copying rectangles between bitmaps: the straight copy in its four modes
// (plain, keyed, inverted, keyed and inverted), the pixel-repeating scaled
// copy, and the key mask that marks a source's transparent colours.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/blit_rows.h"
#include "graphics/graphics_state.h"

namespace orva {

// Copies w x h pixels from (sx, sy) of `src` to (dx, dy) of `dst`, clipped to
// both clip rectangles. Keyed mode skips source pixels whose mask byte is
// non-zero (a source without a mask copies everything); invert mode writes
// 255 minus each colour byte. Defined below and always inlined: a small
// blit costs little more than a call, and inlined into the code that has
// just resolved the views it reads them from registers rather than memory.
[[gnu::always_inline]] inline void blit(GraphicsState& graphics, const DrawTarget& dst, int32_t dx, int32_t dy,
                                        const DrawSource& src, int32_t sx, int32_t sy, int32_t w, int32_t h, bool keyed,
                                        bool invert);

// Scales the sw x sh source rectangle to dw x dh by repeating or dropping
// source columns and rows. Destination pixels whose source position lies
// outside the source bitmap are left alone. Equal sizes make the straight
// copy.
void stretch_blit(GraphicsState& graphics, const DrawTarget& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                  const DrawSource& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed);
// False when such a scaled copy touches neither bitmap: a size is 0, or the
// sizes differ and one is negative.
bool stretch_blit_reads(int32_t dw, int32_t dh, int32_t sw, int32_t sh);

// Marks every pixel whose colour equals key1 or key2 (0x00BBGGRR) as
// transparent, allocating the mask when the bitmap has none.
void bitmap_build_mask(Bitmap& bitmap, uint32_t key1, uint32_t key2);

// The straight copy clips once against both clip rectangles, then runs one
// row loop chosen by mode and blend level.
namespace detail {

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

}  // namespace detail

[[gnu::always_inline]] inline void blit(GraphicsState& g, const DrawTarget& t, int32_t dx, int32_t dy,
                                        const DrawSource& s, int32_t sx, int32_t sy, int32_t w, int32_t h, bool keyed,
                                        bool invert) {
  constexpr ptrdiff_t PIXEL = BYTES_PER_PIXEL;
  if (!detail::clip_axis(sx, dx, w, s.clip_left, s.clip_right, t.clip_left, t.clip_right)) return;
  if (!detail::clip_axis(sy, dy, h, s.clip_top, s.clip_bottom, t.clip_top, t.clip_bottom)) return;

  const bool use_mask = keyed && s.has_mask();
  const BlendLevel level = g.blend;
  const bool same_bitmap = t.bitmap == s.bitmap;
  const bool forward = t.xstep == PIXEL && s.xstep == PIXEL;
  const bool backward = t.xstep == -PIXEL && s.xstep == -PIXEL;
  if (!same_bitmap && (forward || backward)) {
    const ContiguousRow row = contiguous_row_for(use_mask, invert, level.active());
    // Running backwards, the row's lowest address holds its last pixel.
    const ptrdiff_t last = backward ? w - 1 : 0;
    for (int32_t r = 0; r < h; ++r) {
      uint8_t* d = t.pixel(dx, dy + r) - last * PIXEL;
      const uint8_t* p = s.pixel(sx, sy + r) - last * PIXEL;
      const uint8_t* m = use_mask ? &s.mask_start[sx * s.mask_xstep + (sy + r) * s.mask_ystep] - last : nullptr;
      row(d, p, m, w, level);
    }
  } else {
    const SteppedRow row = stepped_row_for(use_mask, invert, level.active());
    for (int32_t r = 0; r < h; ++r) {
      const uint8_t* m = use_mask ? &s.mask_start[sx * s.mask_xstep + (sy + r) * s.mask_ystep] : nullptr;
      row(t.pixel(dx, dy + r), t.xstep, s.pixel(sx, sy + r), s.xstep, m, s.mask_xstep, w, level);
    }
  }
  if (t.is_screen()) dirty_rect_add(g, dx, dy, dx + w, dy + h);
}

}  // namespace orva
