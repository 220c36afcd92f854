#include "graphics/smooth_blit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/blit.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"
#include "graphics/smooth_rows.h"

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

// Writes the words a row kernel made (see area_average_row) to the `n`
// pixels of a destination row whose pixels lie `xstep` bytes apart: the
// colour bytes of the drawn ones, an upright row on vectors.
void write_drawn_words(uint8_t* d, ptrdiff_t xstep, const uint32_t* words, int32_t n) {
  if (xstep == BYTES_PER_PIXEL) {
    write_drawn_row(d, words, n);
    return;
  }
  for (const uint32_t* w = words; w != words + n; ++w, d += xstep) {
    if ((*w & PIXEL_SPARE_MASK) == 0) continue;
    store_pixel_word(d, (load_pixel_word(d) & PIXEL_SPARE_MASK) | (*w & PIXEL_COLOUR_MASK));
  }
}

// The destination positions 0 .. length - 1 of an axis starting at `origin`
// that lie inside the clip [lo, hi): first and one past the last.
struct Span {
  int32_t first, end;
};
Span clipped_span(int32_t lo, int32_t hi, int32_t origin, int32_t length) {
  auto limit = [&](int32_t edge) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{edge} - origin, 0, length));
  };
  return {limit(lo), limit(hi)};
}

struct Job {
  const DrawTarget& t;
  int32_t dx, dy, dw, dh, sw, sh;
  BlendLevel level;
};

// The source positions one destination position of a shrinking axis covers,
// with their coverage, for every destination position: they depend on the
// position alone, so they are worked out once per call instead of once per
// pixel. Destination position j covers taps[first[j]] .. taps[first[j + 1]).
struct CoverTap {
  double cover;
  ptrdiff_t pixel;  // byte offset of the source position from logical (0, 0)
  ptrdiff_t mask;   // the same in the key mask
  bool inside;      // within the source bitmap; outside reads as opaque black
};
struct CoverAxis {
  std::vector<CoverTap> taps;
  std::vector<uint32_t> first;
};

// Starting at position ratio x j with the fraction of its first source
// position that lies past it, then whole positions while the ratio lasts,
// never past the source length S.
CoverAxis cover_axis(int32_t D, int32_t S, int32_t s0, int32_t source_extent, ptrdiff_t pixel_step,
                     ptrdiff_t mask_step) {
  CoverAxis axis;
  axis.first.reserve(size_t(D) + 1);
  const double ratio = double(S) / D;
  for (int32_t j = 0; j < D; ++j) {
    axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
    const double x0 = ratio * j;
    int32_t k = static_cast<int32_t>(std::floor(x0));
    double cover = 1 - (x0 - std::floor(x0));
    double remaining = ratio;
    for (;;) {
      const int64_t p = int64_t{s0} + k;
      const bool inside = p >= 0 && p < source_extent;
      axis.taps.push_back({cover, inside ? static_cast<ptrdiff_t>(p) * pixel_step : 0,
                           inside ? static_cast<ptrdiff_t>(p) * mask_step : 0, inside});
      remaining -= cover;
      if (remaining <= 0 || k + 1 >= S) break;
      ++k;
      cover = std::min(1.0, remaining);
    }
  }
  axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
  return axis;
}

// The exact byte values as doubles, so that the taps load them instead of
// converting each one.
struct ByteValues {
  double of[256];
  constexpr ByteValues() : of() {
    for (int i = 0; i < 256; ++i) of[i] = i;
  }
};
constexpr ByteValues BYTE_VALUE{};

// The runs of sixteen taps of an upright source's columns for picking
// them from a row's words at once (SlotColumns::pick_base), or none when a
// run reaches too far.
void lay_out_pick_runs(SlotColumns& out) {
  const size_t size = out.column.size();
  // A tap outside the source with cover 0 (padding) adds exact zeros
  // whatever word it gets: it may pick any of the run's words.
  const auto any_word = [&](size_t k) { return out.inside[k] == 0 && out.cover[k] == 0; };
  const size_t runs = size / PICK_RUN;
  out.pick_base.assign(runs, 0);
  out.pick_index.assign(size, 0);
  for (size_t g = 0; g < runs; ++g) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (size_t k = g * PICK_RUN; k < (g + 1) * PICK_RUN; ++k) {
      if (any_word(k)) continue;
      lo = std::min(lo, out.column[k]);
      hi = std::max(hi, out.column[k]);
    }
    if (lo > hi) continue;
    if (hi - lo >= PICK_REACH) {
      out.pick_base.clear();
      out.pick_index.clear();
      break;
    }
    out.pick_base[g] = lo;
    for (size_t k = g * PICK_RUN; k < (g + 1) * PICK_RUN; ++k) {
      out.pick_index[k] = any_word(k) ? 0 : out.column[k] - lo;
    }
  }
}

// Lays out `columns` destination columns of `slots` taps each for the
// vector rows, tap t of column j given by tap(j, t) (cover 0 where the
// column has fewer); false when an offset does not fit their 32-bit lanes.
template <typename TapOf>
bool fill_slot_columns(int32_t columns, int32_t slots, bool upright, TapOf tap, SlotColumns& out) {
  out.slots = slots;
  out.count = (columns + PICK_RUN - 1) & ~(PICK_RUN - 1);
  const size_t size = size_t(slots) * size_t(out.count);
  out.cover.assign(size, 0.0);
  out.pixel.assign(size, 0);
  out.mask.assign(size, 0);
  out.inside.assign(size, 0);
  const auto fits = [](ptrdiff_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  for (int32_t j = 0; j < columns; ++j) {
    for (int32_t t = 0; t < slots; ++t) {
      const CoverTap c = tap(j, t);
      if (!fits(c.pixel) || !fits(c.mask)) return false;
      const size_t at = size_t(t) * size_t(out.count) + size_t(j);
      out.cover[at] = c.cover;
      out.pixel[at] = static_cast<int32_t>(c.pixel);
      out.mask[at] = static_cast<int32_t>(c.mask);
      out.inside[at] = c.inside ? -1 : 0;
    }
  }
  out.upright = upright;
  if (upright) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (size_t k = 0; k < size; ++k) {
      if (out.inside[k] == 0) continue;
      lo = std::min(lo, out.pixel[k] / int32_t{BYTES_PER_PIXEL});
      hi = std::max(hi, out.pixel[k] / int32_t{BYTES_PER_PIXEL});
    }
    out.first_column = lo <= hi ? lo : 0;
    out.span = lo <= hi ? hi - lo + 1 : 0;
    out.column.resize(size);
    for (size_t k = 0; k < size; ++k) {
      out.column[k] = out.inside[k] != 0 ? out.pixel[k] / int32_t{BYTES_PER_PIXEL} - out.first_column : out.span;
    }
    lay_out_pick_runs(out);
  }
  return true;
}

// The taps of the destination columns j0 .. j1 - 1 of a shrinking axis.
bool slot_columns(const CoverAxis& axis, int32_t j0, int32_t j1, bool upright, SlotColumns& out) {
  uint32_t slots = 0;
  for (int32_t j = j0; j < j1; ++j) slots = std::max(slots, axis.first[j + 1] - axis.first[j]);
  return fill_slot_columns(
      j1 - j0, static_cast<int32_t>(slots), upright,
      [&](int32_t j, int32_t t) {
        const uint32_t first = axis.first[j0 + j], taps = axis.first[j0 + j + 1] - first;
        return uint32_t(t) < taps ? axis.taps[first + t] : CoverTap{0, 0, 0, false};
      },
      out);
}

// Sums every covered source pixel weighted by the product of its row's and
// its column's coverage, in rows top to bottom and columns left to right;
// transparent pixels add their weight apart. The four sums run side by side
// in two vectors, (red, green) and (blue, opaque weight), each lane adding
// exactly what a sum of its own would.
template <bool Checked, bool Keyed>
void area_average(const Job& job, const DrawSource& s, int32_t sx, int32_t sy) {
  using Pair = double __attribute__((vector_size(16)));
  const CoverAxis columns = cover_axis(job.dw, job.sw, sx, s.width, s.xstep, s.mask_xstep);
  const CoverAxis rows = cover_axis(job.dh, job.sh, sy, s.height, s.ystep, s.mask_ystep);
  const DrawTarget& t = job.t;
  const auto [i0, i1] = clipped_span(t.clip_top, t.clip_bottom, job.dy, job.dh);
  const auto [j0, j1] = clipped_span(t.clip_left, t.clip_right, job.dx, job.dw);
  // Whole destination rows at a time on vectors where the processor has
  // them; not within one bitmap, whose pixel-by-pixel reads see the pixels
  // already written.
  const bool upright = s.xstep == BYTES_PER_PIXEL && s.mask_xstep == 1;
  SlotColumns slots;
  if (j0 < j1 && t.bitmap != s.bitmap && area_rows_vectorised() && slot_columns(columns, j0, j1, upright, slots)) {
    std::vector<uint32_t> means(size_t(slots.count));
    std::vector<AreaRowTap> row_taps;
    GatheredRows gathered;
    for (int32_t i = i0; i < i1; ++i) {
      row_taps.clear();
      for (uint32_t r = rows.first[i]; r < rows.first[i + 1]; ++r) {
        const CoverTap& tap = rows.taps[r];
        row_taps.push_back(
            {tap.cover, s.start + tap.pixel, Keyed ? s.mask_start + tap.mask : nullptr, !Checked || tap.inside});
      }
      area_average_row(means.data(), slots, row_taps.data(), static_cast<int32_t>(row_taps.size()), gathered);
      write_drawn_words(t.pixel(job.dx + j0, job.dy + i), t.xstep, means.data(), j1 - j0);
    }
    return;
  }
  for (int32_t i = i0; i < i1; ++i) {
    const CoverTap* row_begin = rows.taps.data() + rows.first[i];
    const CoverTap* row_end = rows.taps.data() + rows.first[i + 1];
    uint8_t* d = t.pixel(job.dx + j0, job.dy + i);
    for (int32_t j = j0; j < j1; ++j, d += t.xstep) {
      const CoverTap* col_begin = columns.taps.data() + columns.first[j];
      const CoverTap* col_end = columns.taps.data() + columns.first[j + 1];
      Pair red_green = {0, 0}, blue_opaque = {0, 0};
      double transparent = 0;
      for (const CoverTap* r = row_begin; r != row_end; ++r) {
        for (const CoverTap* c = col_begin; c != col_end; ++c) {
          const double w = r->cover * c->cover;
          const bool inside = !Checked || (r->inside && c->inside);
          if constexpr (Keyed) {
            if (inside && s.mask_start[r->mask + c->mask] != 0) {
              transparent += w;
              continue;
            }
          }
          const Pair weight = {w, w};
          if (inside) {
            const uint8_t* p = s.start + r->pixel + c->pixel;
            red_green += weight * Pair{BYTE_VALUE.of[p[PIXEL_RED]], BYTE_VALUE.of[p[PIXEL_GREEN]]};
            blue_opaque += weight * Pair{BYTE_VALUE.of[p[PIXEL_BLUE]], 1.0};
          } else {
            blue_opaque += weight * Pair{0, 1.0};  // opaque black
          }
        }
      }
      const double opaque = blue_opaque[1];
      if (transparent < opaque) {
        const Pair divisor = {opaque, opaque};
        const Pair mean_red_green = red_green / divisor;
        const double mean_blue = blue_opaque[0] / opaque;
        write_direct(d, mean_red_green[0], mean_red_green[1], mean_blue);
        keep_reserved_grey_free(d);
      }
    }
  }
}

// Shrinking by whole factors on both axes: every destination pixel covers a
// block of rx x ry source pixels, each with coverage exactly 1, so every
// weight is 1 and the sums of the general averaging hold whole numbers. The
// mean written is then trunc(sum / n) of the double quotient, for n opaque
// pixels: that is floor(sum / n), since a quotient below 256 that is not a
// whole number lies at least 1/n below the next one, far more than half a
// unit of its last place. Whole-number sums and a reciprocal multiply give
// the very same bytes without a product per tap or a division per pixel.
//
// floor(sum * RECIPROCAL(n) / 2^40) is floor(sum / n) exactly while the
// error sum / 2^40 (sum <= 255 n) stays below 1 / n, that is for n below
// 2^16; blocks of more pixels take the general way.
inline constexpr int32_t BLOCK_LIMIT = 1 << 16;
inline uint64_t block_reciprocal(uint32_t n) { return (uint64_t{1} << 40) / n + 1; }
inline uint8_t block_mean(uint32_t sum, uint64_t reciprocal) { return static_cast<uint8_t>((sum * reciprocal) >> 40); }

// Fixed is the block width when known at compile time (the common small
// factors, whose loops then unroll), 0 when it is taken from rx.
template <bool Keyed, int32_t Fixed>
void block_average(const Job& job, const DrawSource& s, int32_t sx, int32_t sy, int32_t rx_given, int32_t ry) {
  const int32_t rx = Fixed != 0 ? Fixed : rx_given;
  const DrawTarget& t = job.t;
  const uint32_t block = static_cast<uint32_t>(rx * ry);
  std::vector<uint64_t> reciprocal(Keyed ? block + 1 : 1);
  if constexpr (Keyed) {
    for (uint32_t n = 1; n <= block; ++n) reciprocal[n] = block_reciprocal(n);
  } else {
    reciprocal[0] = block_reciprocal(block);
  }
  const auto [i0, i1] = clipped_span(t.clip_top, t.clip_bottom, job.dy, job.dh);
  const auto [j0, j1] = clipped_span(t.clip_left, t.clip_right, job.dx, job.dw);
  if (j0 >= j1) return;
  if (s.xstep == BYTES_PER_PIXEL && s.mask_xstep == 1 && ry <= BLOCK_COLUMN_ROWS && t.bitmap != s.bitmap) {
    // Upright sources in two passes per destination row: the column sums of
    // its block row, then the sums of rx columns per destination pixel.
    // Integer sums in any order are the same sums. A copy within one bitmap
    // takes the pixel-by-pixel way, whose reads see the pixels it wrote.
    const int32_t columns = rx * (j1 - j0), left = sx + rx * j0;
    std::vector<uint16_t> sums(size_t(columns) * 4);
    for (int32_t i = i0; i < i1; ++i) {
      const int32_t top = sy + ry * i;
      sum_block_columns(sums.data(), s.pixel(left, top), s.ystep,
                        Keyed ? &s.mask_start[left * s.mask_xstep + top * s.mask_ystep] : nullptr, s.mask_ystep, ry,
                        columns);
      uint8_t* d = t.pixel(job.dx + j0, job.dy + i);
      const uint16_t* c = sums.data();
      for (int32_t j = j0; j < j1; ++j, d += t.xstep) {
        uint32_t red = 0, green = 0, blue = 0, opaque = 0;
        for (int32_t q = 0; q < rx; ++q, c += 4) {
          opaque += c[0];
          red += c[PIXEL_RED];
          green += c[PIXEL_GREEN];
          blue += c[PIXEL_BLUE];
        }
        if (block - opaque < opaque) {
          const uint64_t by = reciprocal[Keyed ? opaque : 0];
          put_rgb(d, block_mean(red, by), block_mean(green, by), block_mean(blue, by));
          keep_reserved_grey_free(d);
        }
      }
    }
    return;
  }
  for (int32_t i = i0; i < i1; ++i) {
    const int32_t top = sy + ry * i;
    uint8_t* d = t.pixel(job.dx + j0, job.dy + i);
    for (int32_t j = j0; j < j1; ++j, d += t.xstep) {
      const int32_t left = sx + rx * j;
      uint32_t red = 0, green = 0, blue = 0, opaque = 0;
      for (int32_t r = 0; r < ry; ++r) {
        const uint8_t* p = s.pixel(left, top + r);
        const uint8_t* m = Keyed ? &s.mask_start[left * s.mask_xstep + (top + r) * s.mask_ystep] : nullptr;
        for (int32_t c = 0; c < rx; ++c, p += s.xstep) {
          uint32_t take = 1;
          if constexpr (Keyed) {
            take = *m == 0;
            m += s.mask_xstep;
          }
          const uint32_t keep = 0u - take;
          red += p[PIXEL_RED] & keep;
          green += p[PIXEL_GREEN] & keep;
          blue += p[PIXEL_BLUE] & keep;
          opaque += take;
        }
      }
      if (block - opaque < opaque) {  // the transparent pixels are fewer
        const uint64_t by = reciprocal[Keyed ? opaque : 0];
        put_rgb(d, block_mean(red, by), block_mean(green, by), block_mean(blue, by));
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

// The neighbour share rule of keyed enlarging for the pair (a, b) with
// weights wa, wb: ma and mb are the pair's key bits, m1a/m1b those of the
// neighbours on one side (when has_before), m2a/m2b on the other (when
// has_after). The pair is skipped, or mixed as va * a + vb * b: a masked
// tap's weight is 0, which leaves the other product as it is. The masked
// weights are added to the share whether or not a tap is masked: adding 0
// leaves it as it is.
struct PairMix {
  bool skip;
  double va, vb;
};
inline PairMix keyed_pair(double wa, double wb, bool ma, bool mb, bool has_before, bool m1a, bool m1b, bool has_after,
                          bool m2a, bool m2b) {
  double divisor = 1, share = 0;
  if (has_before) {
    share += (m1a ? wa / 2 : 0) + (m1b ? wb / 2 : 0);
    divisor = 1.5;
  }
  if (has_after) {
    share += (m2a ? wa / 2 : 0) + (m2b ? wb / 2 : 0);
    divisor += 0.5;
  }
  share += (ma ? wa : 0) + (mb ? wb : 0);
  return {share / divisor > 0.5 || (ma && mb), ma ? 0 : wa, mb ? 0 : wb};
}

// Writes a mix of the pair (a, b) with weights wa, wb, or only the unmasked
// one, or nothing, by the neighbour share rule of keyed enlarging. The
// neighbours n1a/n1b lie on one side of the pair, n2a/n2b on the other.
template <bool Checked>
void mix_pair(uint8_t* d, const SourceTaps<Checked>& src, int32_t ka, int32_t ra, int32_t kb, int32_t rb, double wa,
              double wb, bool has_before, int32_t k1a, int32_t r1a, int32_t k1b, int32_t r1b, bool has_after,
              int32_t k2a, int32_t r2a, int32_t k2b, int32_t r2b) {
  const uint8_t* pa = src.pixel(ka, ra);
  const uint8_t* pb = src.pixel(kb, rb);
  const PairMix mix = src.keyed
                          ? keyed_pair(wa, wb, src.masked(ka, ra), src.masked(kb, rb), has_before,
                                       has_before && src.masked(k1a, r1a), has_before && src.masked(k1b, r1b),
                                       has_after, has_after && src.masked(k2a, r2a), has_after && src.masked(k2b, r2b))
                          : PairMix{false, wa, wb};
  if (mix.skip) return;
  write_direct(d, mix.va * pa[PIXEL_RED] + mix.vb * pb[PIXEL_RED], mix.va * pa[PIXEL_GREEN] + mix.vb * pb[PIXEL_GREEN],
               mix.va * pa[PIXEL_BLUE] + mix.vb * pb[PIXEL_BLUE]);
  keep_reserved_grey_free(d);
}

// The column steps of an enlarging copy are the same on every row: they are
// worked out once per call.
struct ColumnMix {
  int32_t pos;
  double w0, w1;
};

// Calls each(ty, r, w0, w1, next_row) for the destination rows of an
// enlarging copy inside the clip, in order: ty the target row, r the upper
// source row, w0 and w1 its weight and the next row's, next_row whether the
// next row mixes in.
template <typename Each>
void for_each_mix_row(const Job& job, Each each) {
  AxisMix row{double(job.sh) / job.dh, double(job.dh) / job.sh};
  for (int32_t i = 0; i < job.dh; ++i) {
    row.advance();
    const int64_t ty = int64_t{job.dy} + i;
    if (ty < job.t.clip_top || ty >= job.t.clip_bottom) continue;
    // The accumulator cannot pass the last source row; the limit only
    // guards the reads against rounding.
    const int32_t r = std::min(row.pos, job.sh - 1);
    each(static_cast<int32_t>(ty), r, row.w0, row.w1, r + 1 < job.sh && row.w1 != 0);
  }
}

// Unkeyed and unblended enlarging, whole destination rows at a time on
// vectors, as the loop below makes them pixel by pixel (see
// enlarge_mix_row); false, before drawing anything, when the columns do not
// fit its lanes. Not within one bitmap, whose pixel-by-pixel reads see the
// pixels already written.
template <bool Checked>
bool enlarge_rows(const Job& job, const SourceTaps<Checked>& src, const std::vector<ColumnMix>& columns, int32_t j0,
                  int32_t j1) {
  const DrawSource& s = src.s;
  const auto column_tap = [&](int32_t k, double cover) {
    const int64_t x = int64_t{src.sx} + k;
    const bool inside = x >= 0 && x < s.width;
    return CoverTap{cover, inside ? static_cast<ptrdiff_t>(x) * s.xstep : 0, 0, inside};
  };
  SlotColumns slots;
  const bool upright = s.xstep == BYTES_PER_PIXEL;
  const bool laid_out = fill_slot_columns(
      j1 - j0, 2, upright,
      [&](int32_t j, int32_t t) {
        const ColumnMix& c = columns[j0 + j];
        const bool next_col = c.pos + 1 < job.sw && c.w1 != 0;
        if (!next_col) return t == 0 ? column_tap(c.pos, 1.0) : column_tap(c.pos, 0.0);
        return t == 0 ? column_tap(c.pos, c.w0) : column_tap(c.pos + 1, c.w1);
      },
      slots);
  if (!laid_out) return false;
  const auto row_tap = [&](int32_t r, double cover) {
    const int64_t y = int64_t{src.sy} + r;
    const bool inside = y >= 0 && y < s.height;
    return AreaRowTap{cover, inside ? s.start + static_cast<ptrdiff_t>(y) * s.ystep : s.start, nullptr, inside};
  };
  std::vector<uint32_t> words(size_t(slots.count));
  GatheredRows gathered;
  // A row of single taps (a whole-factor enlarging) only copies colour
  // bytes: weight 1 times a byte and 0 times another give the byte. Such
  // rows take their pixels from one slot of taps, as keyed enlarging does.
  SlotColumns single;
  GatheredRows single_gathered;
  const bool singles_only =
      !Checked &&
      std::none_of(columns.begin() + j0, columns.begin() + j1,
                   [&](const ColumnMix& c) { return c.pos + 1 < job.sw && c.w1 != 0; }) &&
      fill_slot_columns(
          j1 - j0, 1, upright, [&](int32_t j, int32_t) { return column_tap(columns[j0 + j].pos, 1.0); }, single);
  for_each_mix_row(job, [&](int32_t ty, int32_t r, double wy0, double wy1, bool next_row) {
    if (!next_row && singles_only) {
      single_tap_row(words.data(), single, row_tap(r, 1.0), single_gathered);
      write_drawn_words(job.t.pixel(job.dx + j0, ty), job.t.xstep, words.data(), j1 - j0);
      return;
    }
    const AreaRowTap rows[2] = {next_row ? row_tap(r, wy0) : row_tap(r, 1.0),
                                next_row ? row_tap(r + 1, wy1) : row_tap(r, 0.0)};
    enlarge_mix_row(words.data(), slots, rows, gathered);
    write_drawn_words(job.t.pixel(job.dx + j0, ty), job.t.xstep, words.data(), j1 - j0);
  });
  return true;
}

// Keyed enlarging with the source rectangle inside the source bitmap,
// whole destination rows at a time on vectors (see keyed_mix_row): the
// column taps, weights and neighbour presence are worked out once per
// call, and each pixel takes the same case, the same key bits and the same
// sums, in the same order, as the pixel-by-pixel loop of coverage_mix; the
// single taps through a blend level are blended here. False, before
// drawing anything, when the columns do not fit the vector lanes. Not
// within one bitmap, whose pixel-by-pixel reads see the pixels already
// written.
bool keyed_enlarge(const Job& job, const SourceTaps<false>& src, const std::vector<ColumnMix>& columns, int32_t j0,
                   int32_t j1) {
  const DrawSource& s = src.s;
  const auto mixes = [&](const ColumnMix& c) { return c.pos + 1 < job.sw && c.w1 != 0; };
  const auto column_tap = [&](int32_t k, double cover) {
    const ptrdiff_t x = ptrdiff_t{src.sx} + k;
    return CoverTap{cover, x * s.xstep, x * s.mask_xstep, true};
  };
  KeyedMixColumns cols;
  const bool laid_out = fill_slot_columns(
      j1 - j0, 3, s.xstep == BYTES_PER_PIXEL && s.mask_xstep == 1,
      [&](int32_t j, int32_t t) {
        const ColumnMix& c = columns[j0 + j];
        const bool mixed = mixes(c);
        if (t == 0) return column_tap(c.pos, mixed ? c.w0 : 1.0);
        if (t == 1) return column_tap(c.pos + 1 < job.sw ? c.pos + 1 : c.pos, mixed ? c.w1 : 0.0);
        return column_tap(c.pos > 0 ? c.pos - 1 : c.pos, 0.0);
      },
      cols.taps);
  if (!laid_out) return false;
  const size_t count = size_t(cols.taps.count);
  cols.mixed.assign(count, 0);
  cols.has_left.assign(count, 0);
  cols.has_right.assign(count, 0);
  cols.pair_limit.assign(count, 0.5);
  for (int32_t j = j0; j < j1; ++j) {
    const ColumnMix& c = columns[j];
    const size_t at = size_t(j - j0);
    const bool left = c.pos > 0, right = c.pos < job.sw - 1;
    cols.mixed[at] = mixes(c) ? -1 : 0;
    cols.has_left[at] = left ? -1 : 0;
    cols.has_right[at] = right ? -1 : 0;
    cols.pair_limit[at] = share_limit(left, right);
  }
  const auto row_tap = [&](int32_t r, double cover) {
    const ptrdiff_t y = ptrdiff_t{src.sy} + r;
    return AreaRowTap{cover, s.start + y * s.ystep, s.mask_start + y * s.mask_ystep, true};
  };
  const AreaRowTap none{0, nullptr, nullptr, false};
  const bool plain = !job.level.active();
  const bool singles_only = std::none_of(columns.begin() + j0, columns.begin() + j1, mixes);
  // The single taps of a row that does not mix in the next row, through the
  // blend level: the opaque source pixels blended one by one.
  const auto blend_singles = [&](int32_t ty, int32_t r) {
    for (int32_t j = j0; j < j1; ++j) {
      const int32_t k = columns[j].pos;
      if (mixes(columns[j]) || src.masked(k, r)) continue;
      const uint8_t* p = src.pixel(k, r);
      uint8_t* d = job.t.pixel(job.dx + j, ty);
      blend_rgb(d, p[PIXEL_RED], p[PIXEL_GREEN], p[PIXEL_BLUE], job.level);
      keep_reserved_grey_free(d);
    }
  };
  // Rows of single taps only (whole-factor enlarging), unblended, take them
  // from one slot of taps.
  SlotColumns single;
  if (singles_only && plain &&
      !fill_slot_columns(
          j1 - j0, 1, cols.taps.upright, [&](int32_t j, int32_t) { return column_tap(columns[j0 + j].pos, 1.0); },
          single)) {
    return false;
  }
  std::vector<uint32_t> words(count);
  GatheredRows gathered, single_gathered;
  const auto write_words = [&](int32_t ty) {
    write_drawn_words(job.t.pixel(job.dx + j0, ty), job.t.xstep, words.data(), j1 - j0);
  };
  for_each_mix_row(job, [&](int32_t ty, int32_t r, double wy0, double wy1, bool next_row) {
    if (!next_row && singles_only) {
      if (plain) {
        single_tap_row(words.data(), single, row_tap(r, 1.0), single_gathered);
        write_words(ty);
      } else {
        blend_singles(ty, r);
      }
      return;
    }
    if (next_row) {
      const AreaRowTap rows[2] = {row_tap(r, wy0), row_tap(r + 1, wy1)};
      keyed_mix_row(words.data(), cols, rows, true, plain, gathered);
    } else {
      const AreaRowTap rows[3] = {r > 0 ? row_tap(r - 1, 0) : none, row_tap(r, 1.0),
                                  r < job.sh - 1 ? row_tap(r + 1, 0) : none};
      keyed_mix_row(words.data(), cols, rows, false, plain, gathered);
    }
    write_words(ty);
    if (!next_row && !plain) blend_singles(ty, r);
  });
  return true;
}

template <bool Checked>
void coverage_mix(const Job& job, const SourceTaps<Checked>& src) {
  std::vector<ColumnMix> columns(size_t(job.dw));
  AxisMix col{double(job.sw) / job.dw, double(job.dw) / job.sw};
  for (ColumnMix& c : columns) {
    col.advance();
    // The accumulator cannot pass the last source column; the limit only
    // guards the reads against rounding.
    c = {std::min(col.pos, job.sw - 1), col.w0, col.w1};
  }
  // Plain variables, not a structured binding: the row lambda below uses
  // them, and clang before 16 does not let a lambda capture a binding.
  const Span span = clipped_span(job.t.clip_left, job.t.clip_right, job.dx, job.dw);
  const int32_t j0 = span.first, j1 = span.end;
  if (!src.keyed && !job.level.active() && j0 < j1 && job.t.bitmap != src.s.bitmap && area_rows_vectorised() &&
      enlarge_rows(job, src, columns, j0, j1)) {
    return;
  }
  if constexpr (!Checked) {
    if (src.keyed && j0 < j1 && job.t.bitmap != src.s.bitmap && area_rows_vectorised() &&
        keyed_enlarge(job, src, columns, j0, j1)) {
      return;
    }
  }
  for_each_mix_row(job, [&](int32_t ty, int32_t r, double wy0, double wy1, bool next_row) {
    for (int32_t j = j0; j < j1; ++j) {
      const int64_t tx = int64_t{job.dx} + j;
      const int32_t k = columns[j].pos;
      const double wx0 = columns[j].w0, wx1 = columns[j].w1;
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
        blend_rgb(d, src.pixel(k, r)[PIXEL_RED], src.pixel(k, r)[PIXEL_GREEN], src.pixel(k, r)[PIXEL_BLUE], job.level);
        keep_reserved_grey_free(d);
      }
    }
  });
}

template <bool Checked>
void run(const Job& job, const SourceTaps<Checked>& src) {
  if (job.dw <= job.sw && job.dh <= job.sh) {
    const int32_t rx = job.sw / job.dw, ry = job.sh / job.dh;
    if (!Checked && job.sw % job.dw == 0 && job.sh % job.dh == 0 && int64_t{rx} * ry < BLOCK_LIMIT) {
      using Block = void (*)(const Job&, const DrawSource&, int32_t, int32_t, int32_t, int32_t);
      static constexpr Block by_width[2][3] = {
          {block_average<false, 0>, block_average<false, 1>, block_average<false, 2>},
          {block_average<true, 0>, block_average<true, 1>, block_average<true, 2>}};
      by_width[src.keyed][rx <= 2 ? rx : 0](job, src.s, src.sx, src.sy, rx, ry);
    } else if (src.keyed) {
      area_average<Checked, true>(job, src.s, src.sx, src.sy);
    } else {
      area_average<Checked, false>(job, src.s, src.sx, src.sy);
    }
  } else {
    coverage_mix(job, src);
  }
}

}  // namespace

SmoothPlan plan_smooth_blit(int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return {SmoothCopy::Nothing};
  if (dw < sw && dh > sh) return {SmoothCopy::TwoPass, dw, sh};
  if (dw > sw && dh < sh) return {SmoothCopy::TwoPass, sw, dh};
  if (dw == sw && dh == sh) return {SmoothCopy::Straight};
  return {SmoothCopy::Filtered};
}

void smooth_blit(GraphicsState& g, const DrawTarget& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 const DrawSource& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed) {
  const SmoothPlan plan = plan_smooth_blit(dw, dh, sw, sh);
  switch (plan.copy) {
    case SmoothCopy::Nothing: return;
    case SmoothCopy::Straight: blit(g, dst, dx, dy, src, sx, sy, dw, dh, keyed, false); return;
    case SmoothCopy::TwoPass: {
      const int32_t tw = plan.temp_width, th = plan.temp_height;
      smooth_two_pass(
          g, plan, [&](const DrawSource& temp) { smooth_blit(g, temp, 0, 0, tw, th, src, sx, sy, sw, sh, keyed); },
          [&](const DrawSource& temp) { smooth_blit(g, dst, dx, dy, dw, dh, temp, 0, 0, tw, th, keyed); });
      return;
    }
    case SmoothCopy::Filtered: break;
  }
  const DrawTarget* t = &dst;
  const DrawSource* s = &src;
  const bool use_mask = keyed && s->has_mask();
  const Job job{*t, dx, dy, dw, dh, sw, sh, g.blend};
  const bool inside = sx >= 0 && sy >= 0 && int64_t{sx} + sw <= s->width && int64_t{sy} + sh <= s->height;
  if (inside) {
    run(job, SourceTaps<false>{*s, sx, sy, use_mask});
  } else {
    run(job, SourceTaps<true>{*s, sx, sy, use_mask});
  }
  if (t->is_screen()) dirty_rect_add(g, dx, dy, dx + dw, dy + dh);
}

}  // namespace orva
