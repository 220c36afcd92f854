// Writes the JPEG seeds of the jpeg harness with libjpeg's encoder:
// jpeg_seed_writer FOLDER.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Seed {
  const char* name;
  int width, height, components;
  bool progressive;
  int h_sampling;  // of the first component; 1 keeps full chroma
  int quality;
};

bool write_seed(const std::string& folder, const Seed& s) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(s.width);
  info.image_height = static_cast<JDIMENSION>(s.height);
  info.input_components = s.components;
  info.in_color_space = s.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, s.quality, TRUE);
  if (s.components == 3) {
    info.comp_info[0].h_samp_factor = s.h_sampling;
    info.comp_info[0].v_samp_factor = s.h_sampling;
  }
  if (s.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(s.width) * s.components);
  while (info.next_scanline < info.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 29 + info.next_scanline * 17);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const std::string path = folder + "/" + s.name;
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(out, 1, size, f) == size;
  if (f) std::fclose(f);
  std::free(out);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jpeg_seed_writer FOLDER\n");
    return 2;
  }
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
