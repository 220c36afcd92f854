// Row kernels of the filtered scaled copy that work on whole rows of an
// upright source at once (pixel c of a row at pixels + 4c, its key-mask byte
// at mask + c), so that the vector units take several pixels per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orva {

// Column sums of a block of `rows` rows of `n` pixels, the rows `row_step`
// bytes apart (`mask_row_step` in the key mask): for column c, sums[4c] is the
// number of opaque pixels (key-mask byte 0, or every pixel when `mask` is
// null) and sums[4c + PIXEL_RED .. PIXEL_BLUE] the sums of their colour
// bytes. The sums are 16-bit, so `rows` is at most BLOCK_COLUMN_ROWS.
inline constexpr int32_t BLOCK_COLUMN_ROWS = 257;
void sum_block_columns(uint16_t* sums, const uint8_t* pixels, ptrdiff_t row_step, const uint8_t* mask,
                       ptrdiff_t mask_row_step, int32_t rows, int32_t n);

// Whether area_average_row runs on this processor (it needs AVX2).
bool area_rows_vectorised();

// The columns of a shrinking axis laid out for area_average_row: `slots`
// taps per destination column, a column with fewer taps padded with taps of
// cover 0, and the columns padded to a multiple of PICK_RUN (sixteen) the same way. Tap t
// of column j is at index t * count + j: its cover, the byte offset of its
// source column in a row of pixels and in a row of the key mask, and
// whether it lies within the source bitmap (-1) or reads as opaque black (0).
// For an upright source (pixel offsets 4 bytes and mask offsets 1 byte per
// column) the taps also name their source column: column[t * count + j] is
// the column's number from first_column, or `span` for a tap outside the
// source; the taps inside reach columns first_column .. first_column +
// span - 1. Where every run of sixteen taps (in the order of `column`)
// reaches fewer than 32 columns from its first, pick_base[g] is the first
// column that run g reaches and pick_index[16g + i] the distance of its tap
// i from it, so that the taps can be picked from a row's words sixteen at a
// time; empty otherwise. (Padding taps, outside and of cover 0, reach any.)
inline constexpr int32_t PICK_RUN = 16, PICK_REACH = 32;
struct SlotColumns {
  int32_t slots = 0, count = 0;
  std::vector<double> cover;
  std::vector<int32_t> pixel, mask, inside;
  bool upright = false;
  int32_t first_column = 0, span = 0;
  std::vector<int32_t> column;
  std::vector<int32_t> pick_base, pick_index;
};

// One source row under a destination row: its cover, the start of its
// pixels and key-mask bytes (at column 0), whether it lies within the source.
struct AreaRowTap {
  double cover;
  const uint8_t* pixels;
  const uint8_t* mask;  // null when unkeyed
  bool inside;
};

// The weighted means of one destination row, as the per-pixel sums of the
// area average make them: every lane adds the same products in the same
// order (rows top to bottom, taps left to right; a tap of cover 0 adds an
// exact 0), so the bytes come out the same. For column j, out[j] is the
// pixel word to write, with the reserved grey already moved below it, and
// its spare byte 0xFF when the pixel is drawn (its transparent weight below
// its opaque weight), 0 otherwise.
// The taps' pixels of the source rows gathered for the vector loop, kept
// by the caller from one destination row to the next (consecutive rows
// share source rows) with the same columns and the same source rows: a
// source row is known by its `pixels`, and the key test is taken with it.
struct GatheredRows {
  size_t size = 0, next = 0;
  std::vector<int32_t> storage;
  std::vector<const uint8_t*> source;
  std::vector<const int32_t*> words;
  std::vector<uint32_t> row_words;
  std::vector<int32_t> zeros;
};
void area_average_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, int32_t row_count,
                      GatheredRows& gathered);

// One destination row of an enlarging copy, unkeyed and unblended, as the
// pixel-by-pixel mix makes it: two row taps (the upper and the lower source
// row, with their weights; a row not mixed has weights 1 and 0 and the same
// row twice) and two slots of columns (the left and the right source column,
// likewise). out[j] as for area_average_row, every pixel drawn.
void enlarge_mix_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, GatheredRows& gathered);

// The columns of a keyed enlarging copy for keyed_mix_row. Slot 0 of
// `taps` is the column's source column k, slot 1 the next one (k itself
// at the right edge of the source rectangle), slot 2 the one before (k at
// the left edge); the covers of slots 0 and 1 are the column's weights,
// 1 and 0 where the column does not mix in the next one. Per column, as
// all-ones or 0 lanes: whether it mixes in the next column and whether it
// has a neighbour on the left and on the right; and the share limit of a
// vertical pair there (see share_limit).
//
// The neighbour share rule skips a pair when share / divisor > 0.5, the
// divisor 1, 1.5 or 2 by the neighbours the pair has. The quotient passes
// 0.5 exactly when the share passes divisor / 2 (0.5, 0.75 or 1, all
// exact): for 1 and 2 the division is exact; for 1.5, a share up to 0.75
// gives a quotient up to 0.5, which rounds to at most 0.5, and a share
// above 0.75 is at least 0.75 + 2^-53 (the doubles' spacing there), whose
// quotient lies above 0.5 + 2^-54, the midpoint to the next double, and so
// rounds above 0.5. The lanes compare the share with the limit instead of
// dividing.
inline double share_limit(bool before, bool after) { return before && after ? 1.0 : before || after ? 0.75 : 0.5; }
struct KeyedMixColumns {
  SlotColumns taps;
  std::vector<int64_t> mixed, has_left, has_right;
  std::vector<double> pair_limit;
};

// One destination row of a keyed enlarging copy, as the pixel-by-pixel mix
// makes it: a row that mixes in the next source row gives rows[0] (the
// upper source row with its weight) and rows[1] (the lower one), its
// pixels quads or vertical pairs; a row that does not gives rows[0] (the
// source row above, not inside when there is none), rows[1] (its own) and
// rows[2] (the row below, likewise), its pixels horizontal pairs or single
// taps. out[j] as for area_average_row; single taps are marked drawn only
// with `draw_singles` (a blend level is not applied here).
void keyed_mix_row(uint32_t* out, const KeyedMixColumns& columns, const AreaRowTap* rows, bool mixed_row,
                   bool draw_singles, GatheredRows& gathered);

// One destination row of single taps, unblended (a whole-factor
// enlarging): out[j] as for area_average_row, the colour bytes of slot 0's
// source pixel in `row`, drawn where it is not masked (everywhere when the
// row has no key mask).
void single_tap_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap& row, GatheredRows& gathered);

// Writes the words area_average_row made to the `n` pixels of an upright
// destination row: the colour bytes of the drawn ones.
void write_drawn_row(uint8_t* dst, const uint32_t* words, int32_t n);

}  // namespace orva
