// The fonts of system-font text, kept by pixel size and style in a cache of
// FONT_CACHE_SIZE entries linked in order of use, most recent first. Making
// a font measures the sizing sample at several point sizes, so a font is
// made once and reused until the cache evicts it (least recently used) or
// system text is released.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text/system_fonts.h"

namespace orva {

inline constexpr int32_t FONT_CACHE_SIZE = 100;
inline constexpr int32_t NO_ENTRY = -1;

struct FontCacheEntry {
  int32_t size = -1;   // pixel size the font was made for; -1: free entry
  int32_t style = -1;  // style flags & STYLE_FONT_BITS
  int32_t previous = NO_ENTRY;
  int32_t next = NO_ENTRY;
  std::unique_ptr<TextFont> font;
};

struct FontCache {
  std::array<FontCacheEntry, FONT_CACHE_SIZE> entries{};
  int32_t head = NO_ENTRY;
  int32_t length = 0;       // entries in the list
  uint64_t fonts_made = 0;  // fonts made since the process started
};

// Releases every font and empties the list.
void font_cache_clear(FontCache& cache);

// The font for pixel size `size` and the style's font bits, made by `fonts`
// when the cache has none; nullptr when no font can be made.
const TextFont* font_cache_lookup(FontCache& cache, const SystemFonts& fonts, int32_t size, uint16_t flags);

// The font `name` from `fonts` at the largest point size, 4 at the least, whose line
// height for the sizing sample is below `pixel_size` pixels and whose width
// for it is below 2048.
std::unique_ptr<TextFont> make_font_for_pixel_size(const SystemFonts& fonts, std::string_view name, int32_t pixel_size);

}  // namespace orva
