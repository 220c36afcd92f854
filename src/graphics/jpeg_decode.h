// Reading JPEG pictures with libjpeg into a new bitmap of the table.
//
// libjpeg reports fatal errors through an error exit that would end the
// process; here it jumps back into the decoder, which then releases what it
// took. A file cut short inside its image data decodes to the end with
// grey rows and only a warning; such corrupt-data warnings fail the load, so
// that a partial picture is never taken for the picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/bitmap.h"

namespace orva {

// What decoding one picture may take: libjpeg's own memory (the whole-image
// coefficient buffer of a progressive picture is the large part; the bitmap
// itself is counted by the bitmap budget) and the number of progressive
// scans. A picture beyond either fails to load.
inline constexpr long JPEG_MAX_MEMORY_BYTES = 128L << 20;
inline constexpr int JPEG_MAX_SCANS = 100;

// Decodes the JPEG file held in `file` into a new bitmap of its size.
// Returns the handle, or 0 when the data is not a JPEG libjpeg can decode to
// RGB, is corrupt, is too large for a bitmap or for the limits above, or the
// table is full; no slot stays in use then, and `refusal`, when given, says
// why. A file that ends without its end marker loads when all of its picture
// was there.
uint32_t jpeg_decode_to_bitmap(BitmapTable& table, std::span<const uint8_t> file, std::string* refusal = nullptr);

}  // namespace orva
