// A specimen of a fonts file: every font's metrics, a sample line and all
// its glyphs, drawn with the runtime's own text drawing, as a PNG picture.
#pragma once

#include <string>
#include <string_view>

#include "graphics/font_file.h"

namespace orva::zbfont {

// False with a message in `error` when the picture cannot be written.
bool write_specimen(const FontFile& fonts, std::string_view sample, const std::string& png_path, std::string& error);

}  // namespace orva::zbfont
