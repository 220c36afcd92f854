#include "graphics/smooth_blit.h"

#include <algorithm>
#include <cmath>

#include "graphics/blit.h"
#include "graphics/pixel_write.h"
#include "shell/runtime.h"

namespace orva {

namespace {

constexpr uint8_t BLACK_PIXEL[BYTES_PER_PIXEL] = {0, 0, 0, 0};

// Source pixels relative to the rectangle's corner. With `Checked`, pixels
// outside the source bitmap read as opaque black; without it the caller has
// made sure the whole rectangle lies inside.
template <bool Checked>
struct SourceTaps {
  const DrawSource& s;
  int32_t sx, sy;
  bool keyed;

  bool inside(int32_t k, int32_t r) const {
    const int64_t x = int64_t{sx} + k, y = int64_t{sy} + r;
    return x >= 0 && x < s.width && y >= 0 && y < s.height;
  }
  const uint8_t* pixel(int32_t k, int32_t r) const {
    if constexpr (Checked) {
      if (!inside(k, r)) return BLACK_PIXEL;
    }
    return s.pixel(sx + k, sy + r);
  }
  bool masked(int32_t k, int32_t r) const {
    if (!keyed) return false;
    if constexpr (Checked) {
      if (!inside(k, r)) return false;
    }
    return s.mask(sx + k, sy + r) != 0;
  }
};

void write_direct(uint8_t* d, double red, double green, double blue) {
  put_rgb(d, static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
}

void keep_reserved_grey_free(uint8_t* d) {
  if (d[PIXEL_RED] == RESERVED_GREY && d[PIXEL_GREEN] == RESERVED_GREY && d[PIXEL_BLUE] == RESERVED_GREY) {
    put_rgb(d, RESERVED_GREY - 1, RESERVED_GREY - 1, RESERVED_GREY - 1);
  }
}

struct Job {
  const DrawTarget& t;
  int32_t dx, dy, dw, dh, sw, sh;
  BlendLevel level;
};

template <bool Checked>
void area_average(const Job& job, const SourceTaps<Checked>& src) {
  const double rx = double(job.sw) / job.dw;
  const double ry = double(job.sh) / job.dh;
  for (int32_t i = 0; i < job.dh; ++i) {
    const int64_t ty = int64_t{job.dy} + i;
    if (ty < job.t.clip_top || ty >= job.t.clip_bottom) continue;
    const double y0 = ry * i;
    for (int32_t j = 0; j < job.dw; ++j) {
      const int64_t tx = int64_t{job.dx} + j;
      if (tx < job.t.clip_left || tx >= job.t.clip_right) continue;
      const double x0 = rx * j;
      double sum_r = 0, sum_g = 0, sum_b = 0, opaque = 0, transparent = 0;
      int32_t r = static_cast<int32_t>(std::floor(y0));
      double cy = 1 - (y0 - std::floor(y0));
      double remaining_y = ry;
      for (;;) {
        int32_t k = static_cast<int32_t>(std::floor(x0));
        double cx = 1 - (x0 - std::floor(x0));
        double remaining_x = rx;
        for (;;) {
          const double w = cy * cx;
          if (src.masked(k, r)) {
            transparent += w;
          } else {
            const uint8_t* p = src.pixel(k, r);
            sum_r += w * p[PIXEL_RED];
            sum_g += w * p[PIXEL_GREEN];
            sum_b += w * p[PIXEL_BLUE];
            opaque += w;
          }
          remaining_x -= cx;
          if (remaining_x <= 0 || k + 1 >= job.sw) break;
          ++k;
          cx = std::min(1.0, remaining_x);
        }
        remaining_y -= cy;
        if (remaining_y <= 0 || r + 1 >= job.sh) break;
        ++r;
        cy = std::min(1.0, remaining_y);
      }
      if (transparent < opaque) {
        uint8_t* d = job.t.pixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
        write_direct(d, sum_r / opaque, sum_g / opaque, sum_b / opaque);
        keep_reserved_grey_free(d);
      }
    }
  }
}

// One step of an enlarging axis: the accumulator moves by `step` source
// pixels per destination pixel; w0 and w1 are the shares of the current and
// the next source pixel, scaled by `inverse` (= 1 / step).
struct AxisMix {
  double step, inverse;
  double acc = 0;
  int32_t pos = 0;
  double w0 = 0, w1 = 0;

  void advance() {
    while (acc >= 1) {
      ++pos;
      acc -= 1;
    }
    acc += step;
    const double over = acc - 1;
    w1 = over > 0 ? inverse * over : 0;
    w0 = (step - std::max(over, 0.0)) * inverse;
  }
};

// Writes a mix of the pair (a, b) with weights wa, wb, or only the unmasked
// one, or nothing, by the neighbour share rule of keyed enlarging. The
// neighbours n1a/n1b lie on one side of the pair, n2a/n2b on the other.
template <bool Checked>
void mix_pair(uint8_t* d, const SourceTaps<Checked>& src, int32_t ka, int32_t ra, int32_t kb, int32_t rb,
              double wa, double wb, bool has_before, int32_t k1a, int32_t r1a, int32_t k1b, int32_t r1b,
              bool has_after, int32_t k2a, int32_t r2a, int32_t k2b, int32_t r2b) {
  const uint8_t* pa = src.pixel(ka, ra);
  const uint8_t* pb = src.pixel(kb, rb);
  if (!src.keyed) {
    write_direct(d, wa * pa[PIXEL_RED] + wb * pb[PIXEL_RED], wa * pa[PIXEL_GREEN] + wb * pb[PIXEL_GREEN],
                 wa * pa[PIXEL_BLUE] + wb * pb[PIXEL_BLUE]);
    keep_reserved_grey_free(d);
    return;
  }
  double divisor = 1, share = 0;
  if (has_before) {
    share += (src.masked(k1a, r1a) ? wa / 2 : 0) + (src.masked(k1b, r1b) ? wb / 2 : 0);
    divisor = 1.5;
  }
  if (has_after) {
    share += (src.masked(k2a, r2a) ? wa / 2 : 0) + (src.masked(k2b, r2b) ? wb / 2 : 0);
    divisor += 0.5;
  }
  const bool ma = src.masked(ka, ra), mb = src.masked(kb, rb);
  if (!ma && !mb) {
    if (share / divisor > 0.5) return;
    write_direct(d, wa * pa[PIXEL_RED] + wb * pb[PIXEL_RED], wa * pa[PIXEL_GREEN] + wb * pb[PIXEL_GREEN],
                 wa * pa[PIXEL_BLUE] + wb * pb[PIXEL_BLUE]);
    keep_reserved_grey_free(d);
    return;
  }
  share += (ma ? wa : 0) + (mb ? wb : 0);
  if (share / divisor > 0.5) return;
  if (!ma) {
    write_direct(d, wa * pa[PIXEL_RED], wa * pa[PIXEL_GREEN], wa * pa[PIXEL_BLUE]);
  } else if (!mb) {
    write_direct(d, wb * pb[PIXEL_RED], wb * pb[PIXEL_GREEN], wb * pb[PIXEL_BLUE]);
  } else {
    return;
  }
  keep_reserved_grey_free(d);
}

template <bool Checked>
void coverage_mix(const Job& job, const SourceTaps<Checked>& src) {
  AxisMix row{double(job.sh) / job.dh, double(job.dh) / job.sh};
  for (int32_t i = 0; i < job.dh; ++i) {
    row.advance();
    const int64_t ty = int64_t{job.dy} + i;
    if (ty < job.t.clip_top || ty >= job.t.clip_bottom) continue;
    // The accumulator cannot pass the last source row; the limit only
    // guards the reads against rounding.
    const int32_t r = std::min(row.pos, job.sh - 1);
    const double wy0 = row.w0, wy1 = row.w1;
    const bool next_row = r + 1 < job.sh && wy1 != 0;
    AxisMix col{double(job.sw) / job.dw, double(job.dw) / job.sw};
    for (int32_t j = 0; j < job.dw; ++j) {
      col.advance();
      const int64_t tx = int64_t{job.dx} + j;
      if (tx < job.t.clip_left || tx >= job.t.clip_right) continue;
      const int32_t k = std::min(col.pos, job.sw - 1);
      const double wx0 = col.w0, wx1 = col.w1;
      const bool next_col = k + 1 < job.sw && wx1 != 0;
      uint8_t* d = job.t.pixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
      if (next_row && next_col) {
        double w00 = wy0 * wx0, w10 = wy0 * wx1, w01 = wx0 * wy1, w11 = wx1 * wy1;
        if (src.keyed) {
          const bool m00 = src.masked(k, r), m10 = src.masked(k + 1, r);
          const bool m01 = src.masked(k, r + 1), m11 = src.masked(k + 1, r + 1);
          const double masked = (m11 ? w11 : 0) + (m10 ? w10 : 0) + (m00 ? w00 : 0) + (m01 ? w01 : 0);
          if (masked > 0.5) continue;
          if (m00) w00 = 0;
          if (m10) w10 = 0;
          if (m01) w01 = 0;
          if (m11) w11 = 0;
        }
        const uint8_t* p00 = src.pixel(k, r);
        const uint8_t* p10 = src.pixel(k + 1, r);
        const uint8_t* p01 = src.pixel(k, r + 1);
        const uint8_t* p11 = src.pixel(k + 1, r + 1);
        auto channel = [&](int c) { return w11 * p11[c] + w10 * p10[c] + w00 * p00[c] + w01 * p01[c]; };
        write_direct(d, channel(PIXEL_RED), channel(PIXEL_GREEN), channel(PIXEL_BLUE));
        keep_reserved_grey_free(d);
      } else if (next_row) {
        // Vertical pair; its neighbours are the columns left and right.
        mix_pair(d, src, k, r, k, r + 1, wy0, wy1, k > 0, k - 1, r, k - 1, r + 1, k < job.sw - 1, k + 1, r, k + 1,
                 r + 1);
      } else if (next_col) {
        // Horizontal pair; its neighbours are the rows above and below.
        mix_pair(d, src, k, r, k + 1, r, wx0, wx1, r > 0, k, r - 1, k + 1, r - 1, r < job.sh - 1, k, r + 1, k + 1,
                 r + 1);
      } else if (!src.masked(k, r)) {
        blend_rgb(d, src.pixel(k, r)[PIXEL_RED], src.pixel(k, r)[PIXEL_GREEN], src.pixel(k, r)[PIXEL_BLUE],
                  job.level);
        keep_reserved_grey_free(d);
      }
    }
  }
}

template <bool Checked>
void run(const Job& job, const SourceTaps<Checked>& src) {
  if (job.dw <= job.sw && job.dh <= job.sh) {
    area_average(job, src);
  } else {
    coverage_mix(job, src);
  }
}

// Scales through a temporary bitmap of tw x th: first the source into it,
// then it to the destination.
void two_pass(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src,
              int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed, int32_t tw, int32_t th) {
  const uint32_t temp = bitmap_create(rt.graphics.bitmaps, tw, th);
  if (temp == BITMAP_TABLE_FULL) return;
  smooth_blit(rt, temp, 0, 0, tw, th, src, sx, sy, sw, sh, keyed);
  smooth_blit(rt, dst, dx, dy, dw, dh, temp, 0, 0, tw, th, keyed);
  bitmap_free(rt.graphics.bitmaps, temp);
}

}  // namespace

void smooth_blit(Runtime& rt, uint32_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t src,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed) {
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
  if (dw < sw && dh > sh) {
    two_pass(rt, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, keyed, dw, sh);
    return;
  }
  if (dw > sw && dh < sh) {
    two_pass(rt, dst, dx, dy, dw, dh, src, sx, sy, sw, sh, keyed, sw, dh);
    return;
  }
  if (dw == sw && dh == sh) {
    blit(rt, dst, dx, dy, src, sx, sy, dw, dh, keyed, false);
    return;
  }
  const std::optional<DrawTarget> t = resolve_target(rt, dst);
  if (!t) return;
  const std::optional<DrawSource> s = resolve_source(rt, src);
  if (!s) return;
  const bool use_mask = keyed && s->has_mask();
  const Job job{*t, dx, dy, dw, dh, sw, sh, rt.graphics.blend};
  const bool inside = sx >= 0 && sy >= 0 && int64_t{sx} + sw <= s->width && int64_t{sy} + sh <= s->height;
  if (inside) {
    run(job, SourceTaps<false>{*s, sx, sy, use_mask});
  } else {
    run(job, SourceTaps<true>{*s, sx, sy, use_mask});
  }
  if (t->is_screen()) dirty_rect_add(rt, dx, dy, dx + dw, dy + dh);
}

}  // namespace orva
