/*
 * Converts four-byte pixels to 8-bit RGB one row at a time and hands each row to libpng, with a
 * single cleanup path for success and failure.
 */
#include "bitmap_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace orva::test {

bool write_bitmap_png(const Bitmap& bitmap, const std::string& path) {
  // Tested before fopen, so an unusable bitmap does not truncate an existing file.
  if (!bitmap.pixels || bitmap.physical_width == 0 || bitmap.physical_height == 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports errors by jumping back here with a nonzero value; the body is then skipped and
  // ok stays false.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, bitmap.physical_width, bitmap.physical_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(bitmap.physical_width) * 3);
    for (int y = 0; y < bitmap.physical_height; ++y) {
      // line_length is the row step in bytes.
      const uint8_t* p = bitmap.pixels.get() + size_t(y) * bitmap.line_length;
      for (int x = 0; x < bitmap.physical_width; ++x) {
        row[size_t(x) * 3 + 0] = p[x * 4 + PIXEL_RED];
        row[size_t(x) * 3 + 1] = p[x * 4 + PIXEL_GREEN];
        row[size_t(x) * 3 + 2] = p[x * 4 + PIXEL_BLUE];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // Also reached when a create call returned null.
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

}  // namespace orva::test
