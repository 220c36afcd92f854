// Single-precision arithmetic computed with integer operations only, exactly
// as IEEE 754 binary32 with rounding to nearest even, with a fixed choice of
// NaN results. Values pass as their 32-bit patterns.
#pragma once

#include <cstdint>

namespace orva {

uint32_t soft_add(uint32_t a, uint32_t b);
uint32_t soft_sub(uint32_t a, uint32_t b);
uint32_t soft_mul(uint32_t a, uint32_t b);
uint32_t soft_div(uint32_t a, uint32_t b);
uint32_t soft_neg(uint32_t a);
uint32_t soft_sqrt(uint32_t a);

}  // namespace orva
