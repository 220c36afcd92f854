/*
 * Turns the bytes of a BMP file into top-down 4-byte pixels and an optional key mask. Parsing
 * proves that the rows lie inside the file and yields a layout that points into the caller's
 * bytes, so these must stay alive until decoding ends. Decoding relies on those checks and tests
 * only palette indexes, which depend on the pixel data itself.
 */
#include "graphics/bmp_decode.h"

#include <algorithm>

#include "graphics/bitmap.h"

namespace orva {
namespace {

uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t read_u32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Colour values are 0x00BBGGRR, so all ones cannot equal a real colour.
constexpr uint32_t NO_COLOUR = 0xFFFFFFFF;

// Colour value of picture pixel (x, y), y counted from the top; NO_COLOUR
// for a palette index outside the palette.
uint32_t picture_colour(const BmpLayout& l, uint32_t x, uint32_t y) {
  // File rows run bottom to top: in a picture of height 10, y = 0 reads file row 9.
  const uint8_t* row = l.rows + uint64_t{l.height - 1u - y} * l.stride;
  const uint8_t* bgr;
  if (l.bytes_per_pixel == 1) {
    const uint8_t index = row[x];
    if (index >= l.palette_entries) return NO_COLOUR;
    bgr = l.palette + 4 * uint32_t{index};
  } else {
    bgr = row + 3 * x;
  }
  return make_colour(bgr[2], bgr[1], bgr[0]);
}

bool point_inside(const BmpLayout& l, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < l.width && y < l.height; }

}  // namespace

std::optional<BmpLayout> bmp_parse(std::span<const uint8_t> file) {
  if (file.size() < BMP_FILE_HEADER_SIZE) return std::nullopt;
  const uint8_t* f = file.data();
  if (f[0] != 'B' || f[1] != 'M') return std::nullopt;
  const uint32_t file_size = read_u32(f + 2);
  const uint32_t pixel_offset = read_u32(f + 10);
  // The lower bound also covers the reads below: with at least 38 bytes present, the fields up to
  // position 37 exist.
  if (pixel_offset < BMP_MIN_PIXEL_OFFSET || pixel_offset > file.size()) return std::nullopt;
  const uint16_t bits = read_u16(f + 28);
  if (bits < 8 || read_u32(f + 30) != 0) return std::nullopt;

  BmpLayout l;
  l.width = read_u16(f + 18);
  l.height = read_u16(f + 22);
  if (l.width == 0 || l.height == 0 || l.width > MAX_BITMAP_WIDTH || l.height > MAX_BITMAP_HEIGHT) return std::nullopt;

  // The pixel data runs from the offset for (file size - offset) bytes and
  // must all have been read.
  if (file_size < pixel_offset) return std::nullopt;
  const uint64_t pixel_bytes = file_size - pixel_offset;
  // Neither subtraction can wrap, as the offset was checked against both sizes.
  if (pixel_bytes > file.size() - pixel_offset) return std::nullopt;

  l.bytes_per_pixel = bits == 8 ? 1 : 3;
  const uint32_t image_size = read_u32(f + 34);
  // Without an image size, rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15,
  // giving a stride of 16.
  l.stride = image_size != 0 ? image_size / l.height : 4 * ((l.bytes_per_pixel * uint32_t{l.width} + 3) / 4);
  // The last row needs only its pixels, not its padding.
  const uint64_t needed = uint64_t{l.height - 1u} * l.stride + uint64_t{l.bytes_per_pixel} * l.width;
  if (needed > pixel_bytes) return std::nullopt;
  l.rows = f + pixel_offset;

  if (l.bytes_per_pixel == 1) {
    l.palette = f + BMP_PALETTE_POSITION;
    // An offset of 1078 gives (1078 - 54) / 4 = 256 entries; the test keeps smaller offsets from
    // wrapping.
    l.palette_entries =
        pixel_offset > BMP_PALETTE_POSITION ? std::min<uint32_t>((pixel_offset - BMP_PALETTE_POSITION) / 4, 256) : 0;
  }
  return l;
}

bool bmp_key_mask_wanted(const BmpLayout& layout, KeyPoints keys) { return point_inside(layout, keys.x1, keys.y1); }

bool bmp_decode(const BmpLayout& l, KeyPoints keys, uint8_t* pixels, uint8_t* mask) {
  uint32_t key1 = 0;  // black when no mask is wanted
  uint32_t key2 = 0;
  // Key point 1 is read without a bounds test, so pass a mask only when bmp_key_mask_wanted
  // returned true.
  if (mask) {
    key1 = picture_colour(l, static_cast<uint32_t>(keys.x1), static_cast<uint32_t>(keys.y1));
    key2 = point_inside(l, keys.x2, keys.y2)
               ? picture_colour(l, static_cast<uint32_t>(keys.x2), static_cast<uint32_t>(keys.y2))
               : key1;
    if (key1 == NO_COLOUR || key2 == NO_COLOUR) return false;
  }
  const bool grey_is_key = key1 == BMP_RESERVED_GREY;
  for (uint32_t y = 0; y < l.height; ++y) {
    uint8_t* out = pixels + uint64_t{y} * l.width * BYTES_PER_PIXEL;
    uint8_t* mask_row = mask ? mask + uint64_t{y} * l.width : nullptr;
    for (uint32_t x = 0; x < l.width; ++x, out += BYTES_PER_PIXEL) {
      uint32_t colour = picture_colour(l, x, y);
      // Rows already written stay in the buffers on failure.
      if (colour == NO_COLOUR) return false;
      // Replacement precedes the key test, so a key 1 of 0x808080 also masks pixels stored as
      // 0x818181.
      if (!grey_is_key && colour == BMP_RESERVED_GREY) colour = BMP_RESERVED_GREY_REPLACEMENT;
      out[PIXEL_RED] = colour_red(colour);
      out[PIXEL_GREEN] = colour_green(colour);
      out[PIXEL_BLUE] = colour_blue(colour);
      if (mask_row) mask_row[x] = (colour == key1 || colour == key2) ? 0xFF : 0;
    }
  }
  return true;
}

}  // namespace orva
