// The pixel-repeating scaled copy. Each axis is stepped by its own error
// term: enlarging visits every destination position and advances the source
// when the error says so; shrinking visits every source position and copies
// it to the next destination position when the error says so.
#include <vector>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"

namespace orva {

namespace {

// One copied position on an axis, as byte offsets from the rectangle's
// corners in the destination, the source and the source's key mask.
struct AxisTap {
  ptrdiff_t dst;
  ptrdiff_t src;
  ptrdiff_t mask;
};

// The (destination, source) index pairs of one axis, in visiting order, kept
// only where the destination lies inside [dst_lo, dst_hi) and the source
// inside [0, src_size).
std::vector<AxisTap> axis_taps(int32_t d0, int32_t D, int32_t s0, int32_t S, int32_t dst_lo, int32_t dst_hi,
                               int32_t src_size, ptrdiff_t dst_step, ptrdiff_t src_step, ptrdiff_t mask_step) {
  std::vector<AxisTap> taps;
  auto keep = [&](int64_t di, int64_t si) {
    const int64_t dp = int64_t{d0} + di, sp = int64_t{s0} + si;
    if (dp < dst_lo || dp >= dst_hi || sp < 0 || sp >= src_size) return;
    taps.push_back({static_cast<ptrdiff_t>(dp) * dst_step, static_cast<ptrdiff_t>(sp) * src_step,
                    static_cast<ptrdiff_t>(sp) * mask_step});
  };
  int64_t e = S / 2;
  if (D >= S) {
    int64_t si = 0;
    for (int64_t di = 0; di < D; ++di) {
      keep(di, si);
      if (e + S > D) {
        ++si;
        e += S - D;
      } else {
        e += S;
      }
    }
  } else {
    int64_t di = 0;
    for (int64_t si = 0; si < S && di < D; ++si) {
      if (e + D > S) {
        keep(di, si);
        ++di;
        e += D - S;
      } else {
        e += D;
      }
    }
  }
  return taps;
}

template <bool Keyed, bool Blended>
void copy_tap(uint8_t* d, const uint8_t* s, const uint8_t* m, BlendLevel level) {
  if constexpr (Keyed) {
    if (*m) return;
  }
  if constexpr (Blended) {
    blend_rgb(d, s[PIXEL_RED], s[PIXEL_GREEN], s[PIXEL_BLUE], level);
  } else {
    put_rgb(d, s[PIXEL_RED], s[PIXEL_GREEN], s[PIXEL_BLUE]);
  }
}

// Row by row: the order of writes does not matter between distinct bitmaps,
// since every destination pixel is written at most once.
template <bool Keyed, bool Blended>
void copy_rows(const DrawTarget& t, const DrawSource& s, const std::vector<AxisTap>& columns,
               const std::vector<AxisTap>& rows, BlendLevel level) {
  for (const AxisTap& r : rows) {
    uint8_t* d = t.start + r.dst;
    const uint8_t* p = s.start + r.src;
    const uint8_t* m = Keyed ? s.mask_start + r.mask : nullptr;
    for (const AxisTap& c : columns)
      copy_tap<Keyed, Blended>(d + c.dst, p + c.src, Keyed ? m + c.mask : nullptr, level);
  }
}

// Column by column, the order the copy is defined in; used within one bitmap.
template <bool Keyed, bool Blended>
void copy_columns(const DrawTarget& t, const DrawSource& s, const std::vector<AxisTap>& columns,
                  const std::vector<AxisTap>& rows, BlendLevel level) {
  for (const AxisTap& c : columns) {
    for (const AxisTap& r : rows) {
      copy_tap<Keyed, Blended>(t.start + c.dst + r.dst, s.start + c.src + r.src,
                               Keyed ? s.mask_start + c.mask + r.mask : nullptr, level);
    }
  }
}

using CopyFn = void (*)(const DrawTarget&, const DrawSource&, const std::vector<AxisTap>&, const std::vector<AxisTap>&,
                        BlendLevel);

}  // namespace

bool stretch_blit_reads(int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return false;
  return (dw == sw && dh == sh) || (dw > 0 && dh > 0 && sw > 0 && sh > 0);
}

void stretch_blit(GraphicsState& g, const DrawTarget& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                  const DrawSource& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed) {
  if (!stretch_blit_reads(dw, dh, sw, sh)) return;
  if (dw == sw && dh == sh) {
    blit(g, dst, dx, dy, src, sx, sy, dw, dh, keyed, false);
    return;
  }
  const DrawTarget* t = &dst;
  const DrawSource* s = &src;
  const bool use_mask = keyed && s->has_mask();

  const std::vector<AxisTap> columns =
      axis_taps(dx, dw, sx, sw, t->clip_left, t->clip_right, s->width, t->xstep, s->xstep, s->mask_xstep);
  const std::vector<AxisTap> rows =
      axis_taps(dy, dh, sy, sh, t->clip_top, t->clip_bottom, s->height, t->ystep, s->ystep, s->mask_ystep);
  if (!columns.empty() && !rows.empty()) {
    const bool same_bitmap = t->bitmap == s->bitmap;
    static constexpr CopyFn by_rows[2][2] = {{copy_rows<false, false>, copy_rows<false, true>},
                                             {copy_rows<true, false>, copy_rows<true, true>}};
    static constexpr CopyFn by_columns[2][2] = {{copy_columns<false, false>, copy_columns<false, true>},
                                                {copy_columns<true, false>, copy_columns<true, true>}};
    const CopyFn copy = (same_bitmap ? by_columns : by_rows)[use_mask][g.blend.active()];
    copy(*t, *s, columns, rows, g.blend);
  }
  if (t->is_screen()) dirty_rect_add(g, dx, dy, dx + dw, dy + dh);
}

}  // namespace orva
