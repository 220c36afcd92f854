// BMP reading, and the round trip through BMP writing. The input's first
// four bytes choose the key points (signed, so that points outside the
// picture occur); the rest is the file. A picture that decodes is written
// back out as a 24-bit file, which must read back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bmp_decode.h"
#include "graphics/bmp_encode.h"

using namespace orva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  KeyPoints keys{static_cast<int8_t>(data[0]), static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]),
                 static_cast<int8_t>(data[3])};
  const std::span<const uint8_t> file(data + 4, size - 4);
  const std::optional<BmpLayout> layout = bmp_parse(file);
  if (!layout) return 0;
  if (layout->width == 0 || layout->height == 0 || layout->width > MAX_BITMAP_WIDTH ||
      layout->height > MAX_BITMAP_HEIGHT) {
    __builtin_trap();  // parse promises a size a bitmap can hold
  }

  BitmapTable table;
  const uint32_t handle = bitmap_create(table, layout->width, layout->height);
  Bitmap* bitmap = bitmap_at(table, handle);
  if (!bitmap || !bitmap->pixels) return 0;
  std::vector<uint8_t> mask;
  if (bmp_key_mask_wanted(*layout, keys)) mask.resize(size_t{layout->width} * layout->height);
  if (!bmp_decode(*layout, keys, bitmap->pixels.get(), mask.empty() ? nullptr : mask.data())) return 0;

  const std::vector<uint8_t> written = bmp_encode(*bitmap);
  const std::optional<BmpLayout> again = bmp_parse(written);
  if (!again || again->width != layout->width || again->height != layout->height) __builtin_trap();
  std::vector<uint8_t> pixels(size_t{again->width} * again->height * BYTES_PER_PIXEL, 0);
  if (!bmp_decode(*again, KeyPoints{}, pixels.data(), nullptr)) __builtin_trap();
  // The one change reading may make: the reserved grey, kept the first
  // time as key 1's colour, becomes the plain grey without keys.
  const uint8_t* first = bitmap->pixels.get();
  for (size_t i = 0; i < pixels.size(); i += BYTES_PER_PIXEL) {
    const uint32_t before = pixel_colour(first + i), after = pixel_colour(pixels.data() + i);
    if (before != after && !(before == BMP_RESERVED_GREY && after == BMP_RESERVED_GREY_REPLACEMENT)) {
      __builtin_trap();
    }
  }
  return 0;
}
