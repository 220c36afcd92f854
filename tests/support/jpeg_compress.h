// libjpeg's own encoder over rows a caller fills: the JPEG files of the
// tests, the fuzz harnesses and their seeds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace orva::test {

// Runs libjpeg's encoder over width x height pixels of `components`
// components: `configure` adjusts the settings after the defaults,
// `fill_row(y, row)` writes row y.
template <typename Configure, typename FillRow>
std::vector<uint8_t> compress_jpeg(uint32_t width, uint32_t height, int components, Configure configure,
                                   FillRow fill_row) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  configure(info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t{width} * components);
  for (uint32_t y = 0; y < height; ++y) {
    fill_row(y, row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace orva::test
