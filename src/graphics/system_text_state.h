// State of system-font text: the scratch bitmap the text is rendered into,
// the font cache, and buffers reused from call to call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/system_text_characters.h"
#include "graphics/system_text_font_cache.h"

namespace orva {

inline constexpr int32_t NO_SCRATCH = -1;

struct SystemTextState {
  int32_t scratch = NO_SCRATCH;  // bitmap handle, or NO_SCRATCH
  int32_t max_height = 0;        // H_max: rows of the scratch bitmap
  FontCache fonts;
  // Where the fonts and the scratch bitmap's canvas come from.
  std::unique_ptr<SystemFonts> system_fonts = make_system_fonts(SystemFontsVariant::cairo);

  // Per-call buffers, kept so that drawing does not allocate.
  std::vector<TextCharacter> characters;
  std::u32string codes;
  std::vector<double> advances;
  std::vector<int32_t> prefix_widths;
};

}  // namespace orva
