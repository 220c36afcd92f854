// Writes JPEG files for tests with libjpeg's own encoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "pictures/bmp_builder.h"
#include "support/jpeg_compress.h"

namespace orva::test {

// Row `y` of the picture as red, green, blue bytes.
inline void picture_row_rgb(const Picture& p, uint32_t y, uint8_t* row) {
  for (uint32_t x = 0; x < p.width; ++x) {
    const uint32_t c = p.at(x, y);
    row[3 * x] = static_cast<uint8_t>(c);
    row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
    row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
  }
}

// The picture as a baseline JPEG at the given quality, no chroma
// subsampling, so that flat colours come back within a step or two.
inline std::vector<uint8_t> encode_jpeg(const Picture& p, int quality = 100) {
  return compress_jpeg(
      p.width, p.height, 3,
      [quality](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, quality, TRUE);
        for (int i = 0; i < info.num_components; ++i) {
          info.comp_info[i].h_samp_factor = 1;
          info.comp_info[i].v_samp_factor = 1;
        }
      },
      [&p](uint32_t y, uint8_t* row) { picture_row_rgb(p, y, row); });
}

// A grey picture as a progressive JPEG with one scan per coefficient: 64
// scans, or 128 when each coefficient comes in two successive-approximation
// halves. Both are valid files; they differ only in how many scans they hold.
inline std::vector<uint8_t> encode_progressive_jpeg(uint32_t width, uint32_t height, bool refine) {
  std::vector<jpeg_scan_info> script;
  const int first_al = refine ? 1 : 0;
  for (int pass = 0; pass < (refine ? 2 : 1); ++pass) {
    const int ah = pass == 0 ? 0 : 1, al = pass == 0 ? first_al : 0;
    for (int k = 0; k < 64; ++k) script.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, ah, al});
  }
  return compress_jpeg(
      width, height, 1,
      [&script](jpeg_compress_struct& info) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
      },
      [width](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 13);
      });
}

// The picture as a progressive colour JPEG in libjpeg's usual script: the
// DC scans, then the AC coefficients in bands, each first sent in part and
// then refined.
inline std::vector<uint8_t> encode_simple_progression_jpeg(const Picture& p) {
  return compress_jpeg(
      p.width, p.height, 3, [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); },
      [&p](uint32_t y, uint8_t* row) { picture_row_rgb(p, y, row); });
}

// The file with the frame header's picture size replaced: what a file that
// claims a huge picture on a few bytes of data looks like.
inline std::vector<uint8_t> with_frame_size(std::vector<uint8_t> file, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = static_cast<uint8_t>(height >> 8);
      file[i + 6] = static_cast<uint8_t>(height);
      file[i + 7] = static_cast<uint8_t>(width >> 8);
      file[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return file;
}

}  // namespace orva::test
