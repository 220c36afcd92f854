// The row kernels of smooth_rows.cpp eight destination columns per step,
// for processors with AVX-512 (F, BW, VL and DQ). Each lane computes what
// the four-lane AVX2 kernel's lane computes: the same products of the same
// weights, added in the same order, and the same per-lane decisions, so
// the bytes are the same whichever kernel runs.
#pragma once

#include <cstdint>

#include "graphics/smooth_rows.h"

namespace orva::avx512 {

// Whether this processor runs these kernels.
bool supported();

// The taps' words of one source row picked from its row words (see
// upright_row_words_avx2), for columns whose pick_base is not empty: each
// run of sixteen taps is one permutation of the 32 words from its base.
void pick_taps(int32_t* words, const SlotColumns& columns, const uint32_t* row_words);

// The kernels take the taps' words gathered per source row (see
// GatheredRows) and write out[j] for every j below columns.count, a
// multiple of sixteen.
void area_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, int32_t row_count,
              const int32_t* const* words, bool keyed);
void mix_row(uint32_t* out, const SlotColumns& columns, const AreaRowTap* rows, const int32_t* const* words);
void keyed_quad_row(uint32_t* out, const KeyedMixColumns& columns, double upper, double lower, const int32_t* top,
                    const int32_t* bottom);
void keyed_pair_row(uint32_t* out, const KeyedMixColumns& columns, const int32_t* above, const int32_t* here,
                    const int32_t* below, bool draw_singles);

}  // namespace orva::avx512
