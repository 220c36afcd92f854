// Reading BMP pictures: 8-bit palette, 24-bit and 32-bit files, rows bottom
// row first. The file is not trusted: every field that locates bytes is checked
// against the bytes read, and a file that does not add up fails to load.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orva {

inline constexpr uint32_t BMP_FILE_HEADER_SIZE = 14;
// Where the palette starts after the common 40-byte info header; a longer
// info header moves it on.
inline constexpr uint32_t BMP_PALETTE_POSITION = 54;
// The header block must reach past the image-size field (positions 34..37).
inline constexpr uint32_t BMP_MIN_PIXEL_OFFSET = 38;

// The grey that loading turns into (128, 128, 128) unless it is the key.
inline constexpr uint32_t BMP_RESERVED_GREY = 0x818181;
inline constexpr uint32_t BMP_RESERVED_GREY_REPLACEMENT = 0x808080;

// Where a picture's pixels lie inside the file bytes.
struct BmpLayout {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t stride = 0;           // bytes per file row
  uint32_t bytes_per_pixel = 3;  // 1 (palette indexes), 3 (blue, green, red) or 4 (and a byte not used)
  const uint8_t* palette = nullptr;
  uint32_t palette_entries = 0;   // entries present in the header block
  const uint8_t* rows = nullptr;  // file row 0: the picture's bottom row
};

// The refusal of a file that does not start with "BM".
inline constexpr const char* BMP_NOT_A_BMP = "not a BMP file";

// Checks the headers and locates the pixels. Empty when the signature is not
// "BM", a header or the pixel data is cut short, bits per pixel is below 8,
// the picture is compressed, the width or height is 0 or too large for a
// bitmap, the stated stride is shorter than a row's pixels, or the rows at
// that stride do not lie inside the pixel data; `refusal`, when given, then
// says which.
std::optional<BmpLayout> bmp_parse(std::span<const uint8_t> file, const char** refusal = nullptr);

// Key points choosing transparent colours; a point outside the picture
// chooses none.
struct KeyPoints {
  int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};

bool bmp_key_mask_wanted(const BmpLayout& layout, KeyPoints keys);

// Writes the picture into `pixels` (width x height pixels of 4 bytes, top row
// first, spare byte left alone) and, when `mask` is given, one byte per pixel
// into it: 0xFF where the pixel has a key colour, else 0. The reserved grey
// (129, 129, 129) becomes (128, 128, 128) unless key 1 is that grey. False
// when a palette index names an entry the file does not hold.
bool bmp_decode(const BmpLayout& layout, KeyPoints keys, uint8_t* pixels, uint8_t* mask);

}  // namespace orva
