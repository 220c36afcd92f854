// Row kernels of the filtered scaled copy that work on whole rows of an
// upright source at once (pixel c of a row at pixels + 4c, its key-mask byte
// at mask + c), so that the vector units take several pixels per step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orva {

// Column sums of a block of `rows` rows of `n` pixels, the rows `row_step`
// bytes apart (`mask_row_step` in the key mask): for column c, sums[4c] is the
// number of opaque pixels (key-mask byte 0, or every pixel when `mask` is
// null) and sums[4c + PIXEL_RED .. PIXEL_BLUE] the sums of their colour
// bytes. The sums are 16-bit, so `rows` is at most BLOCK_COLUMN_ROWS.
inline constexpr int32_t BLOCK_COLUMN_ROWS = 257;
void sum_block_columns(uint16_t* sums, const uint8_t* pixels, ptrdiff_t row_step, const uint8_t* mask,
                       ptrdiff_t mask_row_step, int32_t rows, int32_t n);

}  // namespace orva
