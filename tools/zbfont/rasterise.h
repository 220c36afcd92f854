// Rasterising one face at one pixel height into a font of the fonts file,
// with FreeType's monochrome renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zbfont/font_file_writer.h"

namespace orva::zbfont {

struct FontRequest {
  std::string face_path;
  uint16_t height = 0;                 // line height in pixels: the text box
  uint16_t flags = 0;                  // stored as the font's flags
  std::optional<uint16_t> metric;      // second metric; default: the ascent in pixels
  std::string encoding = "MACINTOSH";  // what character codes 160-255 mean (an iconv name)
};

// The font, or nothing with a message in `error`.
std::optional<FontImage> rasterise_font(const FontRequest& request, std::string& error);

}  // namespace orva::zbfont
