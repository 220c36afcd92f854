// JPEG reading through libjpeg into a new bitmap: no input may crash,
// leak a table slot or leave a half-decoded picture behind.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/bitmap.h"
#include "graphics/jpeg_decode.h"

using namespace orva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BitmapTable table;
  const uint32_t handle = jpeg_decode_to_bitmap(table, std::span<const uint8_t>(data, size));
  if (handle == 0) {
    // A failed load keeps no slot.
    for (uint32_t h = 1; h < MAX_BITMAPS; ++h) {
      if (table.slots[h].occupied()) __builtin_trap();
    }
    return 0;
  }
  const Bitmap* b = bitmap_at(table, handle);
  if (!b || !b->pixels || b->physical_width == 0 || b->physical_height == 0) __builtin_trap();
  // The spare byte of every pixel is clear.
  const size_t pixels = size_t{b->physical_width} * b->physical_height;
  for (size_t i = 0; i < pixels; ++i) {
    if (b->pixels[i * BYTES_PER_PIXEL + PIXEL_SPARE] != 0) __builtin_trap();
  }
  bitmap_free(table, handle);
  return 0;
}
