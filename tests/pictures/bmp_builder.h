// Builds BMP files for tests from a picture given as colour values, top row
// first, in the layouts the runtime reads: 24-bit, 32-bit and 8-bit palette.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orva::test {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> colours;  // 0x00BBGGRR, row by row from the top
  // Does no bounds check: colours must hold width * height entries. In a picture 5 wide, (2, 1) is
  // entry 7.
  uint32_t at(uint32_t x, uint32_t y) const { return colours[y * width + x]; }
};

struct BmpOptions {
  bool write_image_size = true;    // false: the image-size field is 0
  uint32_t info_header_size = 40;  // 108 and 124: the longer headers with colour-space fields
};

inline void bmp_put_u16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void bmp_put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Lays out the 14-byte file header, the info header, the palette and the rows, in that order. The
// rows must come already padded and bottom row first. image_size is stored as given, so a test can
// state a size that disagrees with them. After a 40-byte info header the pixels start at 54
// without a palette, or at 102 with 12 palette entries.
inline std::vector<uint8_t> bmp_file(uint32_t bits, uint32_t width, uint32_t height,
                                     const std::vector<uint8_t>& palette, const std::vector<uint8_t>& rows,
                                     uint32_t image_size, uint32_t info_header_size = 40) {
  const uint32_t palette_at = 14 + info_header_size;
  const uint32_t offset = palette_at + static_cast<uint32_t>(palette.size());
  // Zero-filling supplies the fields not set below, such as the compression at 30, where 0 means
  // uncompressed.
  std::vector<uint8_t> f(offset, 0);
  f[0] = 'B';
  f[1] = 'M';
  bmp_put_u32(f, 2, offset + static_cast<uint32_t>(rows.size()));
  bmp_put_u32(f, 10, offset);
  bmp_put_u32(f, 14, info_header_size);
  bmp_put_u32(f, 18, width);
  bmp_put_u32(f, 22, height);
  bmp_put_u16(f, 26, 1);
  bmp_put_u16(f, 28, bits);
  bmp_put_u32(f, 34, image_size);
  std::copy(palette.begin(), palette.end(), f.begin() + palette_at);
  f.insert(f.end(), rows.begin(), rows.end());
  return f;
}

// Blue, green, red per pixel; at 32 bits a fourth byte, 0xA5, that the
// reader must skip.
inline std::vector<uint8_t> bmp_true_colour(uint32_t bits, const Picture& p, BmpOptions o) {
  const uint32_t bytes = bits / 8;
  // Rounds the row up to a multiple of 4: width 3 at 24 bits takes 9 bytes, padded to 12.
  const uint32_t stride = (bytes * p.width + 3) & ~3u;
  std::vector<uint8_t> rows(stride * p.height, 0);
  for (uint32_t y = 0; y < p.height; ++y) {
    uint8_t* row = rows.data() + (p.height - 1 - y) * stride;  // bottom row first
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t c = p.at(x, y);
      row[bytes * x] = static_cast<uint8_t>(c >> 16);
      row[bytes * x + 1] = static_cast<uint8_t>(c >> 8);
      row[bytes * x + 2] = static_cast<uint8_t>(c);
      if (bytes == 4) row[bytes * x + 3] = 0xA5;
    }
  }
  return bmp_file(bits, p.width, p.height, {}, rows, o.write_image_size ? stride * p.height : 0, o.info_header_size);
}

inline std::vector<uint8_t> bmp24(const Picture& p, BmpOptions o = {}) { return bmp_true_colour(24, p, o); }
inline std::vector<uint8_t> bmp32(const Picture& p, BmpOptions o = {}) { return bmp_true_colour(32, p, o); }

// Makes a palette of the distinct colours in order of first appearance, then stores each pixel as
// its index there. An index is one byte, so the picture may hold at most 256 distinct colours. The
// entry count is not written to the header; it shows in the gap between the info header and the
// pixel offset.
inline std::vector<uint8_t> bmp8(const Picture& p, BmpOptions o = {}) {
  std::vector<uint32_t> colours;
  for (uint32_t c : p.colours)
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  std::vector<uint8_t> palette;
  for (uint32_t c : colours) {
    palette.push_back(static_cast<uint8_t>(c >> 16));
    palette.push_back(static_cast<uint8_t>(c >> 8));
    palette.push_back(static_cast<uint8_t>(c));
    palette.push_back(0);
  }
  const uint32_t stride = (p.width + 3) & ~3u;
  std::vector<uint8_t> rows(stride * p.height, 0);
  // The lookup finds each colour because the palette was made from these same pixels.
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x)
      rows[(p.height - 1 - y) * stride + x] =
          static_cast<uint8_t>(std::find(colours.begin(), colours.end(), p.at(x, y)) - colours.begin());
  return bmp_file(8, p.width, p.height, palette, rows, o.write_image_size ? stride * p.height : 0, o.info_header_size);
}

}  // namespace orva::test
