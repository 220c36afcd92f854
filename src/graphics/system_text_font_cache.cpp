/*
 * Finds the font for a pixel size and style by walking a list threaded through a fixed array by
 * index, and on a miss searches for a suitable point size before storing the font. A hit moves to
 * the front, so the tail is the least recently used entry and the one reused when the array is
 * full. The cache owns the fonts: a returned pointer lasts until its entry is evicted or the cache
 * is cleared.
 */
#include "graphics/system_text_font_cache.h"

#include "graphics/system_text_style.h"

namespace orva {
namespace {

constexpr int32_t SMALLEST_POINT_SIZE = 4;
constexpr double SAMPLE_WIDTH_LIMIT = 2048;
constexpr std::u32string_view SIZING_SAMPLE = U"\u040Dy";

bool sample_fits(const TextFont* font, int32_t pixel_size) {
  return font && font->advance(SIZING_SAMPLE) < SAMPLE_WIDTH_LIMIT && font->line_height() < pixel_size;
}

void unlink(FontCache& cache, int32_t i) {
  FontCacheEntry& e = cache.entries[i];
  if (e.previous != NO_ENTRY)
    cache.entries[e.previous].next = e.next;
  else
    cache.head = e.next;
  if (e.next != NO_ENTRY) cache.entries[e.next].previous = e.previous;
  e.previous = e.next = NO_ENTRY;
  --cache.length;
}

void push_front(FontCache& cache, int32_t i) {
  FontCacheEntry& e = cache.entries[i];
  e.previous = NO_ENTRY;
  e.next = cache.head;
  if (cache.head != NO_ENTRY) cache.entries[cache.head].previous = i;
  cache.head = i;
  ++cache.length;
}

int32_t tail(const FontCache& cache) {
  int32_t i = cache.head;
  while (i != NO_ENTRY && cache.entries[i].next != NO_ENTRY) i = cache.entries[i].next;
  return i;
}

}  // namespace

std::unique_ptr<TextFont> make_font_for_pixel_size(const SystemFonts& fonts, std::string_view name,
                                                   int32_t pixel_size) {
  int32_t n = pixel_size;
  std::unique_ptr<TextFont> font;
  // Climbs from pixel_size while the next size still fits; only if none did can the second loop
  // step down, since a font found by climbing already fits. A null font counts as not fitting, so
  // it ends the climb but is stepped past on the way down.
  for (;;) {
    std::unique_ptr<TextFont> bigger = fonts.font(name, n + 1);
    if (!sample_fits(bigger.get(), pixel_size)) break;
    ++n;
    font = std::move(bigger);
  }
  if (!font) font = fonts.font(name, n);
  while (n > SMALLEST_POINT_SIZE && !sample_fits(font.get(), pixel_size)) {
    --n;
    font = fonts.font(name, n);
  }
  return font;
}

void font_cache_clear(FontCache& cache) {
  for (FontCacheEntry& e : cache.entries) e = FontCacheEntry{};
  cache.head = NO_ENTRY;
  cache.length = 0;
}

const TextFont* font_cache_lookup(FontCache& cache, const SystemFonts& fonts, int32_t size, uint16_t flags) {
  // Layout bits do not split the cache: flags 0x22, bold and centred, give style 0x02.
  const int32_t style = flags & STYLE_FONT_BITS;
  for (int32_t i = cache.head; i != NO_ENTRY; i = cache.entries[i].next) {
    FontCacheEntry& e = cache.entries[i];
    if (e.size == size && e.style == style) {
      if (i != cache.head) {
        unlink(cache, i);
        push_front(cache, i);
      }
      return e.font.get();
    }
  }

  std::unique_ptr<TextFont> font = make_font_for_pixel_size(fonts, system_font_name(flags), size);
  // Nothing has been evicted yet, so a failure leaves the cache as it was and the next request
  // tries again.
  if (!font) return nullptr;
  ++cache.fonts_made;

  int32_t slot = NO_ENTRY;
  if (cache.length >= FONT_CACHE_SIZE) {
    slot = tail(cache);
    unlink(cache, slot);
  } else {
    for (int32_t i = 0; i < FONT_CACHE_SIZE && slot == NO_ENTRY; ++i) {
      if (cache.entries[i].size == -1) slot = i;
    }
  }
  if (slot == NO_ENTRY) return nullptr;  // a list that lost track of its entries
  FontCacheEntry& e = cache.entries[slot];
  // In a reused slot this assignment frees the evicted font.
  e.font = std::move(font);
  e.size = size;
  e.style = style;
  push_front(cache, slot);
  return e.font.get();
}

}  // namespace orva
