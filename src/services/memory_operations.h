// The string and memory operations behind services 21..29, 69, 70 and
// 99..109, on host byte ranges that end where their blocks end (see
// memory_args.h). Every operation is confined to its ranges: a count that
// reaches past a range's end is cut to the bytes inside it (for the fills, to
// the whole elements inside it), a string with no 0 byte inside its range
// ends at the range's end, and a written string is cut so that its ending 0
// byte still lies inside the destination range. Nothing is allocated.
#pragma once

#include <cstdint>

#include "dispatch/memory_args.h"

namespace orva {

// Copies the source string and an ending 0 byte to where the destination
// string's ending 0 byte stands. A destination with no 0 byte in its range
// has no room and receives nothing. The ranges may overlap.
void str_append(HostBytes dst, HostBytes src);
// Copies the source string and an ending 0 byte; the ranges may overlap.
void str_copy(HostBytes dst, HostBytes src);
// Low 8 bits of (first byte - second byte) at the first difference, the end
// of the shorter string counting as a 0 byte; 0 when equal.
uint8_t str_compare(HostBytes first, HostBytes second);
// As str_compare, with 'A'..'Z' mapped to 'a'..'z' first (ASCII only).
uint8_t str_compare_nocase(HostBytes first, HostBytes second);
// Bytes before the ending 0 byte, low 16 bits.
uint16_t str_length(HostBytes s);

// Copies min(count, both range sizes) bytes as if through a temporary
// buffer: overlapping ranges are allowed (mem_copy is the same operation).
void mem_move(HostBytes dst, HostBytes src, uint32_t count);
void mem_set(HostBytes dst, uint8_t value, uint32_t count);
// 0 when the bytes compared are equal (and for count 0), 1 when at the first
// difference the first range's byte is greater, 0xFF when it is smaller. The
// comparison covers min(count, both range sizes) bytes.
uint8_t mem_compare(HostBytes first, HostBytes second, uint32_t count);
// `count` little-endian elements of 2 or 4 bytes; no alignment needed.
void mem_fill16(HostBytes dst, uint32_t count, uint16_t value);
void mem_fill32(HostBytes dst, uint32_t count, uint32_t value);

}  // namespace orva
