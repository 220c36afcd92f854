/*
 * Checks which fonts the cache keeps and which point size is chosen for a pixel height. The
 * counter fonts_made tells a hit from a miss: it stays the same on a hit and rises by one on a
 * miss. The cache tests each start with an empty cache, while the font source FONTS is shared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/system_text_font_cache.h"
#include "graphics/system_text_style.h"

namespace orva {
namespace {

const std::unique_ptr<SystemFonts> FONTS = make_system_fonts(SystemFontsVariant::cairo);

// 100 keys other than (20, plain): sizes 8..57, each plain and bold.
std::vector<std::pair<int32_t, uint16_t>> other_keys(int count) {
  std::vector<std::pair<int32_t, uint16_t>> keys;
  for (int32_t size = 8; static_cast<int>(keys.size()) < count; ++size) {
    // The test looks up (20, plain) itself; a repeat among the others would be a hit and make that
    // font recent again. With 20 passed over, the hundredth key is (58, bold).
    if (size == 20) continue;
    keys.push_back({size, 0});
    if (static_cast<int>(keys.size()) < count) keys.push_back({size, STYLE_BOLD});
  }
  return keys;
}

// The cases lie on either side of the limit: 99 others and (20, plain) make 100 keys, which all
// stay; one more pushes out (20, plain).
struct EvictionCase {
  int others;
  bool made_again;
};
void PrintTo(const EvictionCase& c, std::ostream* os) { *os << c.others << " others"; }

class FontCacheEviction : public ::testing::TestWithParam<EvictionCase> {};

TEST_P(FontCacheEviction, LeastRecentlyUsedFontIsMadeAgain) {
  FontCache cache;
  // Looked up first, so this is the least recently used font once the others follow.
  ASSERT_NE(font_cache_lookup(cache, *FONTS, 20, 0), nullptr);
  for (const auto& [size, flags] : other_keys(GetParam().others))
    ASSERT_NE(font_cache_lookup(cache, *FONTS, size, flags), nullptr);
  // Read before the repeated lookup, so that the later comparison shows the effect of that lookup
  // alone.
  const uint64_t made = cache.fonts_made;
  EXPECT_EQ(made, static_cast<uint64_t>(GetParam().others + 1));
  font_cache_lookup(cache, *FONTS, 20, 0);
  EXPECT_EQ(cache.fonts_made, made + (GetParam().made_again ? 1 : 0));
  EXPECT_EQ(cache.length, std::min(FONT_CACHE_SIZE, GetParam().others + 1));
  font_cache_clear(cache);
}

INSTANTIATE_TEST_SUITE_P(Others, FontCacheEviction, ::testing::Values(EvictionCase{99, false}, EvictionCase{100, true}),
                         [](const ::testing::TestParamInfo<EvictionCase>& info) {
                           return std::to_string(info.param.others) + "_others";
                         });

TEST(FontCache, KeysBySizeAndFontBitsAndKeepsUseOrder) {
  FontCache cache;
  const TextFont* plain = font_cache_lookup(cache, *FONTS, 16, 0);
  const TextFont* courier = font_cache_lookup(cache, *FONTS, 16, STYLE_COURIER);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain, courier);
  // Bits above the font bits (alignment, cutting, measuring) share a font.
  EXPECT_EQ(font_cache_lookup(cache, *FONTS, 16, STYLE_CENTRE | STYLE_CUT_AT_SPACE | STYLE_MEASURE_ONLY), plain);
  EXPECT_EQ(cache.fonts_made, 2u);
  EXPECT_EQ(cache.entries[cache.head].font.get(), plain);  // moved to the front
  // Entries are linked by index from the most recently used one, so courier, used before the last
  // lookup, comes second.
  EXPECT_EQ(cache.entries[cache.entries[cache.head].next].font.get(), courier);

  font_cache_clear(cache);
  EXPECT_EQ(cache.head, NO_ENTRY);
  EXPECT_EQ(cache.length, 0);
  // Clearing also drops the fonts, so the pointers from the lookups are not used past this point.
  for (const FontCacheEntry& e : cache.entries) {
    EXPECT_EQ(e.size, -1);
    EXPECT_EQ(e.font, nullptr);
  }
}

class SizeFitting : public ::testing::TestWithParam<std::tuple<uint16_t, int32_t>> {};

TEST_P(SizeFitting, ChoosesTheLargestPointSizeWhoseLineIsLowerThanThePixelSize) {
  const auto [flags, pixels] = GetParam();
  const std::string_view name = system_font_name(flags);
  const std::unique_ptr<TextFont> font = make_font_for_pixel_size(*FONTS, name, pixels);
  ASSERT_NE(font, nullptr) << name;
  if (font->size() > 4) {
    EXPECT_LT(font->line_height(), pixels) << name;
    // One point more has to reach the pixel size, which proves that the chosen size is the largest
    // that fits.
    const std::unique_ptr<TextFont> bigger = FONTS->font(name, font->size() + 1);
    EXPECT_GE(bigger->line_height(), pixels) << name;
  } else {
    // The rule never goes below 4 points, nor above a pixel size under 4.
    EXPECT_EQ(font->size(), std::min(pixels, 4));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, SizeFitting,
                         ::testing::Combine(::testing::Values(uint16_t(0), STYLE_COURIER, STYLE_TIMES,
                                                              uint16_t(STYLE_TIMES | STYLE_BOLD | STYLE_ITALIC)),
                                            ::testing::Values(3, 12, 40, 256)));

TEST(TextFont, LineBoxHoldsAnAccentedCapitalAndADescender) {
  for (std::string_view name : {"Helvetica", "Courier-Bold", "Times-Italic"}) {
    const std::unique_ptr<TextFont> font = FONTS->font(name, 50);
    ASSERT_NE(font, nullptr) << name;
    // The accent of U+040D rises above the face's own ascender.
    EXPECT_GT(font->line_height(), 50) << name;
    EXPECT_GT(font->descent(), 0) << name;
    EXPECT_GT(font->advance(U"\u040Dy"), 0) << name;
  }
  // An unknown face or a size of 0 gives null, not a substitute font.
  EXPECT_EQ(FONTS->font("Palatino", 12), nullptr);
  EXPECT_EQ(FONTS->font("Helvetica", 0), nullptr);
}

}  // namespace
}  // namespace orva
