// Building a bitmap's key mask from one or two key colours.
#include "graphics/blit.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_write.h"

namespace orva {

// An existing mask is rewritten whole, so a second call with other keys replaces the first result.
void bitmap_build_mask(Bitmap& bitmap, uint32_t key1, uint32_t key2) {
  Bitmap* b = &bitmap;
  if (!b->pixels) return;
  const size_t count = size_t(b->physical_width) * b->physical_height;
  if (!b->key_mask) {
    b->key_mask = allocate_zeroed(count);
    if (!b->key_mask) return;
  }
  const uint32_t k1 = colour_to_pixel_word(key1), k2 = colour_to_pixel_word(key2);
  const uint8_t* p = b->pixels.get();
  uint8_t* m = b->key_mask.get();
  for (size_t i = 0; i < count; ++i) {
    // The keys have a zero spare byte, so the pixel's own is masked off or it could spoil a match.
    const uint32_t c = load_pixel_word(p + i * BYTES_PER_PIXEL) & PIXEL_COLOUR_MASK;
    m[i] = (c == k1 || c == k2) ? 0xFF : 0;
  }
}

}  // namespace orva
