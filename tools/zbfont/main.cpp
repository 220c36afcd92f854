// zbfont: makes the game's `fonts` file from TrueType or OpenType faces, and
// draws a specimen of a fonts file as a PNG picture.
//
//   zbfont build OUTPUT FACE:HEIGHT[:flags=N][:metric=N]... [--encoding NAME]
//   zbfont specimen FONTS OUTPUT.png [--text TEXT]
//
// Each FACE:HEIGHT makes one font, in the order given: FACE is a font file,
// HEIGHT the line height in pixels. flags are stored as the font's flags (bit
// 0 and bits 1-2 take part in best-fit selection, bit 2 also measures the
// last character by its ink); metric is the second metric (default: the
// ascent). Character codes 160-255 are taken in the encoding NAME (an iconv
// name, MACINTOSH unless given).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/font_file.h"
#include "zbfont/font_file_writer.h"
#include "zbfont/rasterise.h"
#include "zbfont/specimen.h"

namespace orva::zbfont {
namespace {

int usage() {
  std::fputs(
      "usage: zbfont build OUTPUT FACE:HEIGHT[:flags=N][:metric=N]... [--encoding NAME]\n"
      "       zbfont specimen FONTS OUTPUT.png [--text TEXT]\n",
      stderr);
  return 2;
}

bool parse_number(const std::string& s, uint16_t& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (*end != 0 || v > 0xFFFF) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// FACE:HEIGHT[:key=value]...; the face is everything before the first
// colon that is followed by the height.
bool parse_request(const std::string& arg, FontRequest& r) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t colon; (colon = arg.find(':', start)) != std::string::npos; start = colon + 1)
    parts.push_back(arg.substr(start, colon - start));
  parts.push_back(arg.substr(start));
  if (parts.size() < 2 || parts[0].empty() || !parse_number(parts[1], r.height)) return false;
  r.face_path = parts[0];
  for (size_t i = 2; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    if (eq == std::string::npos) return false;
    const std::string key = parts[i].substr(0, eq);
    uint16_t value = 0;
    if (!parse_number(parts[i].substr(eq + 1), value)) return false;
    if (key == "flags") {
      r.flags = value;
    } else if (key == "metric") {
      r.metric = value;
    } else {
      return false;
    }
  }
  return true;
}

int build(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string output = argv[2];
  std::string encoding = "MACINTOSH";
  std::vector<FontRequest> requests;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--encoding" && i + 1 < argc) {
      encoding = argv[++i];
      continue;
    }
    FontRequest r;
    if (!parse_request(arg, r)) {
      std::fprintf(stderr, "zbfont: bad font %s\n", arg.c_str());
      return usage();
    }
    requests.push_back(r);
  }
  if (requests.empty() || requests.size() > MAX_FONT_SELECT) {
    std::fprintf(stderr, "zbfont: give 1 to %u fonts\n", MAX_FONT_SELECT);
    return 2;
  }
  std::vector<FontImage> fonts;
  for (FontRequest& r : requests) {
    r.encoding = encoding;
    std::string error;
    std::optional<FontImage> f = rasterise_font(r, error);
    if (!f) {
      std::fprintf(stderr, "zbfont: %s\n", error.c_str());
      return 1;
    }
    fonts.push_back(std::move(*f));
  }
  const std::vector<uint8_t> bytes = write_font_file(fonts);
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) {
      std::fprintf(stderr, "zbfont: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "zbfont: cannot write %s\n", output.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

int specimen(int argc, char** argv) {
  if (argc < 4) return usage();
  std::string sample = "The quick brown fox jumps over the lazy dog. 0123456789 (Ctrl+Q)";
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--text" && i + 1 < argc) {
      sample = argv[++i];
    } else {
      return usage();
    }
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zbfont: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const FontFile fonts = font_file_parse(std::move(bytes));
  std::string error;
  if (!write_specimen(fonts, sample, argv[3], error)) {
    std::fprintf(stderr, "zbfont: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace orva::zbfont

int main(int argc, char** argv) {
  if (argc < 2) return orva::zbfont::usage();
  const std::string command = argv[1];
  if (command == "build") return orva::zbfont::build(argc, argv);
  if (command == "specimen") return orva::zbfont::specimen(argc, argv);
  return orva::zbfont::usage();
}
