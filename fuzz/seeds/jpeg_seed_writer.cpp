// Writes the JPEG seeds of the jpeg harness with libjpeg's encoder:
// jpeg_seed_writer FOLDER.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/jpeg_compress.h"

namespace {

struct Seed {
  const char* name;
  int width, height, components;
  bool progressive;
  int h_sampling;  // of the first component; 1 keeps full chroma
  int quality;
};

// Gives false when the file cannot be opened or takes fewer bytes than the encoder produced, which
// main turns into exit status 1.
bool write_seed(const std::string& folder, const Seed& s) {
  const std::vector<uint8_t> bytes = orva::test::compress_jpeg(
      static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height), s.components,
      [&s](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, s.quality, TRUE);
        if (s.components == 3) {
          // Set even when it is 1, because libjpeg's own defaults for YCbCr give the first
          // component 2 in both directions.
          info.comp_info[0].h_samp_factor = s.h_sampling;
          info.comp_info[0].v_samp_factor = s.h_sampling;
        }
        if (s.progressive) jpeg_simple_progression(&info);
      },
      [&s](uint32_t y, uint8_t* row) {
        const size_t n = static_cast<size_t>(s.width) * s.components;
        // The cast keeps the low 8 bits, so the pattern wraps: byte 9 of row 0 is 261, stored as
        // 5. Depending only on position, it gives the encoder the same input on each run.
        for (size_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(i * 29 + y * 17);
      });
  const std::string path = folder + "/" + s.name;
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jpeg_seed_writer FOLDER\n");
    return 2;
  }
  // 17x9 fills no whole number of 8-pixel blocks, so its edge blocks are partial, while 8x8 is
  // exactly one block.
  const Seed seeds[] = {
      {"grey_8x8.jpg", 8, 8, 1, false, 1, 90},
      {"rgb_16x8.jpg", 16, 8, 3, false, 1, 75},
      {"rgb_420_17x9.jpg", 17, 9, 3, false, 2, 50},
      {"progressive_12x12.jpg", 12, 12, 3, true, 2, 80},
  };
  for (const Seed& s : seeds) {
    if (!write_seed(argv[1], s)) return 1;
  }
  return 0;
}
