/*
 * Turns a bitmap's physical rows into BMP bytes in one buffer that starts out all zero. The
 * little-endian helpers put the header fields in, then rows are copied last to first; header
 * fields not written and the row padding keep their zeros.
 */
#include "graphics/bmp_encode.h"

#include <new>

namespace orva {
namespace {

void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> bmp_encode(const Bitmap& bitmap) {
  const uint32_t width = bitmap.physical_width;
  // Without pixels the height becomes 0, so the result is a bare header and the null pointer is
  // never read.
  const uint32_t height = bitmap.pixels ? bitmap.physical_height : 0;
  const uint32_t row_bytes = bmp_row_bytes(width);
  const uint32_t image_bytes = row_bytes * height;  // at most 49152 x 32767: fits 32 bits

  std::vector<uint8_t> file;
  try {
    file.assign(BMP_HEADER_BYTES + uint64_t{image_bytes}, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  put_u32(h + 2, BMP_HEADER_BYTES + image_bytes);
  put_u32(h + 10, BMP_HEADER_BYTES);
  put_u32(h + 14, 40);
  put_u32(h + 18, width);
  put_u32(h + 22, height);
  put_u16(h + 26, 1);
  put_u16(h + 28, 24);
  put_u32(h + 34, image_bytes);
  put_u32(h + 38, BMP_PIXELS_PER_METRE);
  put_u32(h + 42, BMP_PIXELS_PER_METRE);

  uint8_t* out = h + BMP_HEADER_BYTES;
  for (uint32_t r = height; r-- > 0; out += row_bytes) {
    const uint8_t* in = bitmap.pixels.get() + uint64_t{r} * bitmap.line_length;
    // Width 5 fills 15 bytes of a 16-byte row, so the last byte stays zero.
    for (uint32_t x = 0; x < width; ++x, in += BYTES_PER_PIXEL) {
      out[3 * x] = in[PIXEL_BLUE];
      out[3 * x + 1] = in[PIXEL_GREEN];
      out[3 * x + 2] = in[PIXEL_RED];
    }
  }
  return file;
}

}  // namespace orva
