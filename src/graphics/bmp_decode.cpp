
#include "graphics/bmp_decode.h"

#include <algorithm>
#include <cstdint>

#include "base/byte_order.h"
#include "graphics/bitmap.h"

namespace orva {
namespace {

// Colour values are 0x00BBGGRR, so all ones cannot equal a real colour.
constexpr uint32_t NO_COLOUR = 0xFFFFFFFF;

// Colour value of picture pixel (x, y), y counted from the top; NO_COLOUR
// for a palette index outside the palette.
uint32_t picture_colour(const BmpLayout& l, uint32_t x, uint32_t y) {
  const uint8_t* row = l.rows + uint64_t{l.height - 1u - y} * l.stride;
  const uint8_t* bgr;
  if (l.bytes_per_pixel == 1) {
    const uint8_t index = row[x];
    if (index >= l.palette_entries) return NO_COLOUR;
    bgr = l.palette + 4 * uint32_t{index};
  } else {
    bgr = row + l.bytes_per_pixel * x;
  }
  return make_colour(bgr[2], bgr[1], bgr[0]);
}

// 8 bits: palette indexes; 32: blue, green, red and a byte not used; any
// other depth: blue, green, red.
uint32_t bytes_per_pixel_of(uint16_t bits) {
  if (bits == 8) return 1;
  if (bits == 32) return 4;
  return 3;
}

// The palette follows the info header. Headers longer than the common 40
// bytes (the 108- and 124-byte ones with colour-space fields) move it on;
// a shorter size field is not a layout these fields describe, and the palette
// is then taken at its usual place.
uint32_t palette_position_of(uint32_t info_header_size) {
  if (info_header_size <= BMP_PALETTE_POSITION - BMP_FILE_HEADER_SIZE) return BMP_PALETTE_POSITION;
  return info_header_size > UINT32_MAX - BMP_FILE_HEADER_SIZE ? UINT32_MAX : BMP_FILE_HEADER_SIZE + info_header_size;
}

bool point_inside(const BmpLayout& l, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < l.width && y < l.height; }

}  // namespace

std::optional<BmpLayout> bmp_parse(std::span<const uint8_t> file, const char** refusal) {
  const char* ignored = nullptr;
  const char*& why = refusal ? *refusal : ignored;
  if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
    why = BMP_NOT_A_BMP;
    return std::nullopt;
  }
  if (file.size() < BMP_FILE_HEADER_SIZE) {
    why = "the file header is cut short";
    return std::nullopt;
  }
  const uint8_t* f = file.data();
  const uint32_t file_size = read_le32(f + 2);
  const uint32_t pixel_offset = read_le32(f + 10);
  if (pixel_offset < BMP_MIN_PIXEL_OFFSET || pixel_offset > file.size()) {
    why = "the pixel data offset lies outside the file";
    return std::nullopt;
  }
  const uint16_t bits = read_le16(f + 28);
  if (bits < 8) {
    why = "fewer than 8 bits per pixel";
    return std::nullopt;
  }
  if (read_le32(f + 30) != 0) {
    why = "the pixels are compressed";
    return std::nullopt;
  }

  BmpLayout l;
  l.width = read_le16(f + 18);
  l.height = read_le16(f + 22);
  if (l.width == 0 || l.height == 0 || l.width > MAX_BITMAP_WIDTH || l.height > MAX_BITMAP_HEIGHT) {
    why = "the width or height is 0 or larger than a bitmap can be";
    return std::nullopt;
  }

  // The pixel data runs from the offset for (file size - offset) bytes and
  // must all have been read.
  if (file_size < pixel_offset || file_size - pixel_offset > file.size() - pixel_offset) {
    why = "the file size field does not match the file";
    return std::nullopt;
  }
  const uint64_t pixel_bytes = file_size - pixel_offset;

  l.bytes_per_pixel = bytes_per_pixel_of(bits);
  const uint32_t row_bytes = l.bytes_per_pixel * uint32_t{l.width};
  const uint32_t image_size = read_le32(f + 34);
  l.stride = image_size != 0 ? image_size / l.height : 4 * ((row_bytes + 3) / 4);
  // A stride below a row's pixels would overlap the rows (0 reads every row
  // from the same bytes): no stored picture is laid out so.
  if (l.stride < row_bytes) {
    why = "the image size gives rows shorter than their pixels";
    return std::nullopt;
  }
  const uint64_t needed = uint64_t{l.height - 1u} * l.stride + row_bytes;
  if (needed > pixel_bytes) {
    why = "the pixel data is cut short";
    return std::nullopt;
  }
  l.rows = f + pixel_offset;

  if (l.bytes_per_pixel == 1) {
    const uint32_t palette_position = palette_position_of(read_le32(f + 14));
    l.palette = f + std::min(palette_position, pixel_offset);
    l.palette_entries =
        pixel_offset > palette_position ? std::min<uint32_t>((pixel_offset - palette_position) / 4, 256) : 0;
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
