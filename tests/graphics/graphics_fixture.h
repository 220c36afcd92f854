// A runtime with a bitmap table and helpers to paint and read pixels of
// small bitmaps, for tests that compare against pixels written out by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_png.h"
#include "graphics/bitmap.h"
#include "graphics/handle_drawing.h"
#include "graphics/pixel_write.h"
#include "shell/owned_runtime.h"

namespace orva::test {

class GraphicsTest : public ::testing::Test {
 protected:
  std::unique_ptr<OwnedRuntime> rt_holder = std::make_unique<OwnedRuntime>();
  Runtime& rt = *rt_holder;

  // A failed test leaves every bitmap it made as
  // $TMPDIR/orva-<suite>-<test>-<handle>.png.
  void TearDown() override {
    if (!HasFailure()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised names
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/orva-" + name;
    for (uint32_t h = 0; h < rt.graphics.bitmaps.count; ++h) {
      const Bitmap* b = bitmap_at(rt.graphics.bitmaps, h);
      if (b && write_bitmap_png(*b, base + "-" + std::to_string(h) + ".png")) {
        std::printf("bitmap %u written to %s-%u.png\n", h, base.c_str(), h);
      }
    }
  }

  uint32_t make_bitmap(int32_t width, int32_t height, uint32_t colour = 0) {
    const uint32_t h = bitmap_create(rt.graphics.bitmaps, width, height);
    EXPECT_NE(h, BITMAP_TABLE_FULL);
    if (colour != 0) paint_all(h, colour);
    return h;
  }
  Bitmap& bitmap(uint32_t h) { return *bitmap_at(rt.graphics.bitmaps, h); }
  // FNV-1a over every byte of a bitmap's pixels, spare bytes and padding
  // included: pins a picture down bit for bit.
  uint64_t digest(uint32_t h) {
    uint64_t d = 1469598103934665603ull;
    const Bitmap& b = bitmap(h);
    for (size_t i = 0; i < size_t(b.line_length) * b.physical_height; ++i) d = (d ^ b.pixels[i]) * 1099511628211ull;
    return d;
  }

  // Physical pixel access, bypassing the orientation.
  uint8_t* physical(uint32_t h, int32_t column, int32_t row) {
    Bitmap& b = bitmap(h);
    return b.pixels.get() + ptrdiff_t(row) * b.line_length + ptrdiff_t(column) * BYTES_PER_PIXEL;
  }
  uint32_t at(uint32_t h, int32_t column, int32_t row) { return pixel_colour(physical(h, column, row)); }
  void put(uint32_t h, int32_t column, int32_t row, uint32_t colour) {
    put_rgb(physical(h, column, row), colour_red(colour), colour_green(colour), colour_blue(colour));
  }
  void paint_all(uint32_t h, uint32_t colour) {
    Bitmap& b = bitmap(h);
    for (int y = 0; y < b.physical_height; ++y)
      for (int x = 0; x < b.physical_width; ++x) put(h, x, y, colour);
  }
  // The bitmap as rows of characters: '.' for `background`, otherwise the
  // character `legend` gives for the colour ('?' when none matches).
  std::vector<std::string> picture(uint32_t h, uint32_t background,
                                   const std::vector<std::pair<uint32_t, char>>& legend) {
    Bitmap& b = bitmap(h);
    std::vector<std::string> rows;
    for (int y = 0; y < b.physical_height; ++y) {
      std::string row;
      for (int x = 0; x < b.physical_width; ++x) {
        const uint32_t c = at(h, x, y);
        char ch = c == background ? '.' : '?';
        for (const auto& [colour, letter] : legend)
          if (c == colour) ch = letter;
        row += ch;
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Spare bytes of every pixel, to check that drawing never writes them.
  void set_spare_bytes(uint32_t h, uint8_t value) {
    Bitmap& b = bitmap(h);
    for (int y = 0; y < b.physical_height; ++y)
      for (int x = 0; x < b.physical_width; ++x) physical(h, x, y)[PIXEL_SPARE] = value;
  }
  bool spare_bytes_are(uint32_t h, uint8_t value) {
    Bitmap& b = bitmap(h);
    for (int y = 0; y < b.physical_height; ++y)
      for (int x = 0; x < b.physical_width; ++x)
        if (physical(h, x, y)[PIXEL_SPARE] != value) return false;
    return true;
  }
  // A screen of the given size with the shell launched, so that drawing
  // into it is reported.
  void make_screen(int32_t width, int32_t height) {
    screen_bitmap_create(rt.graphics.bitmaps, width, height);
    paint_all(SCREEN_BITMAP, 0);
    set_spare_bytes(SCREEN_BITMAP, 0);
    rt.graphics.launched = true;
    rt.graphics.dirty.take();
  }
};

inline constexpr uint32_t WHITE = 0x00FFFFFF;
inline constexpr uint32_t RED = 0x000000FF;
inline constexpr uint32_t GREEN = 0x0000FF00;
inline constexpr uint32_t BLUE = 0x00FF0000;
inline constexpr uint32_t MAGENTA = 0x00FF00FF;

}  // namespace orva::test
