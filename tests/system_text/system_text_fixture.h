// A runtime with system text set up (scratch bitmap made) and a destination
// bitmap, with helpers to read its pixels and to measure texts with the same
// fonts the drawing uses.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/bitmap.h"
#include "graphics/system_text.h"
#include "graphics/system_text_font_cache.h"
#include "graphics/system_text_style.h"
#include "shell/owned_runtime.h"

namespace orva::test {

inline constexpr uint32_t WHITE = 0x00FFFFFF;
inline constexpr uint32_t BLACK = 0x00000000;
inline constexpr uint32_t GREEN = 0x0000FF00;
inline constexpr uint32_t BLUE = 0x00FF0000;
inline constexpr uint32_t YELLOW = 0x0000FFFF;

class SystemTextTest : public ::testing::Test {
 protected:
  static constexpr int32_t WIDTH = 400;
  static constexpr int32_t HEIGHT = 80;

  SystemTextTest() {
    system_text_init(rt, 0);
    dst = bitmap_create(rt.graphics.bitmaps, WIDTH, HEIGHT);
    fill(dst, WHITE);
  }

  Bitmap& bitmap(uint32_t h) { return *bitmap_at(rt.graphics.bitmaps, h); }
  uint8_t* physical(uint32_t h, int32_t column, int32_t row) {
    Bitmap& b = bitmap(h);
    return b.pixels.get() + size_t(row) * b.line_length + size_t(column) * BYTES_PER_PIXEL;
  }
  uint32_t at(uint32_t h, int32_t column, int32_t row) { return pixel_colour(physical(h, column, row)); }
  void put(uint32_t h, int32_t column, int32_t row, uint32_t colour) {
    uint8_t* p = physical(h, column, row);
    p[PIXEL_RED] = colour_red(colour);
    p[PIXEL_GREEN] = colour_green(colour);
    p[PIXEL_BLUE] = colour_blue(colour);
  }
  void fill(uint32_t h, uint32_t colour) {
    Bitmap& b = bitmap(h);
    for (int32_t y = 0; y < b.physical_height; ++y)
      for (int32_t x = 0; x < b.physical_width; ++x) put(h, x, y, colour);
  }
  // Every pixel of the bitmap, spare bytes included.
  std::string snapshot(uint32_t h) {
    Bitmap& b = bitmap(h);
    return std::string(reinterpret_cast<const char*>(b.pixels.get()), size_t(b.line_length) * b.physical_height);
  }

  SystemTextRequest request(std::string_view text, int32_t box, int32_t size, uint16_t flags = 0,
                            uint32_t background = COLOUR_NONE, uint32_t colour = BLACK) {
    SystemTextRequest r;
    r.destination = dst;
    r.text = text;
    r.x = 10;
    r.y = 5;
    r.box_width = box;
    r.size = size;
    r.flags = flags;
    r.background = background;
    r.colour = colour;
    return r;
  }
  uint32_t draw(const SystemTextRequest& r) { return draw_system_text(rt, r); }

  // The whole-pixel width of `text` in the font drawing uses for size and
  // flags, measured independently of the cache.
  static int32_t width_of(std::u32string_view text, int32_t size, uint16_t flags = 0) {
    const std::unique_ptr<TextFont> font =
        make_font_for_pixel_size(*make_system_fonts(SystemFontsVariant::cairo), system_font_name(flags), size);
    EXPECT_NE(font, nullptr);
    return font ? static_cast<int32_t>(std::ceil(font->advance(text) - 1e-6)) : 0;
  }

  static uint32_t bytes_of(uint32_t result) { return result & 0xFFFF; }
  static uint32_t width_of_result(uint32_t result) { return result >> 16; }

  std::unique_ptr<OwnedRuntime> holder = std::make_unique<OwnedRuntime>();
  Runtime& rt = *holder;
  uint32_t dst = 0;
};

}  // namespace orva::test
