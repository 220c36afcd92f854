// Drawing bitmap text: glyphs wholly inside the clip, clipped on each side,
// the background box, blending, orientation and the dirty rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmap_text.h"
#include "graphics/handle_drawing.h"
#include "graphics/text_styles.h"
#include "support/runtime_fixture.h"
#include "text/font_file_builder.h"

namespace orva {
namespace {

// All three channels differ and neither colour is 0, so picture() shows swapped channels as '?'
// and can tell these colours from untouched pixels.
constexpr uint32_t INK = 0x00332211;  // red 0x11, green 0x22, blue 0x33
constexpr uint32_t PAPER = 0x00665544;

// Height 5. 'A' is 3 x 3 at row 1 with advance 4; 'W' has ink beyond its
// box (6 wide, advance 3, reaching row 6); every other glyph is a 1 x 1 dot
// with advance 2.
test::FontSpec test_font() {
  test::FontSpec f;
  f.height = 5;
  f.metric = 4;
  f.glyphs['A'] = {3, 1, 4, {".#.", "#.#", "###"}};
  f.glyphs['W'] = {6, 3, 3, {"######", "#....#", "#....#", "######"}};
  f.other = {1, 0, 2, {"#"}};
  return f;
}

// gtest builds the fixture anew for each test, so each starts with the test font as font 0, no
// background and INK as the colour. Tests that need another style set it before drawing.
class DrawTextTest : public test::RuntimeFixture {
 protected:
  DrawTextTest() {
    runtime().text.fonts = font_file_parse(test::build_fonts_file({test_font()}));
    set_text_style(runtime().text, -1, INK, 0);
  }

  uint32_t new_bitmap(int32_t w, int32_t h) {
    const uint32_t handle = bitmap_create(runtime().graphics.bitmaps, w, h);
    EXPECT_NE(handle, BITMAP_TABLE_FULL);
    // Mark every spare byte so that a write into it shows.
    Bitmap& b = *bitmap_at(runtime().graphics.bitmaps, handle);
    // Treats the pixels as one run of w * h four-byte pixels, with no padding between lines.
    // picture() later checks that the marks survived.
    for (int32_t i = 0; i < w * h; ++i) b.pixels[i * 4 + PIXEL_SPARE] = 0x5A;
    return handle;
  }

  // The text is taken by value because draw_text wants a span of writable bytes. The span leaves
  // out the terminating zero.
  void draw(uint32_t handle, int32_t x, int32_t y, std::string text) {
    draw_text(runtime(), runtime().text, handle, x, y,
              std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  }

  // The bitmap's physical pixels as rows of '#' (ink), 'b' (background),
  // '.' (untouched) and '?' (anything else).
  std::vector<std::string> picture(uint32_t handle) {
    const Bitmap& b = *bitmap_at(runtime().graphics.bitmaps, handle);
    std::vector<std::string> rows;
    for (int y = 0; y < b.physical_height; ++y) {
      std::string row;
      for (int x = 0; x < b.physical_width; ++x) {
        const uint8_t* p = b.pixels.get() + y * b.line_length + 4 * x;
        EXPECT_EQ(p[PIXEL_SPARE], 0x5A) << "spare byte written at " << x << "," << y;
        const uint32_t c = pixel_colour(p);
        row += c == INK ? '#' : c == PAPER ? 'b' : c == 0 ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(DrawTextTest, DrawsGlyphsInsideTheClipAtTheirPlaces) {
  const uint32_t h = new_bitmap(12, 7);
  // The advances 4 and 2 put the glyphs at x 1, 5 and 7. The rows of 'A' begin at y 1 + 1 = 2,
  // while the dot, with top 0, sits at y 1.
  draw(h, 1, 1, "AxA");
  EXPECT_EQ(picture(h), (std::vector<std::string>{
                            "............",
                            ".....#......",
                            "..#.....#...",
                            ".#.#...#.#..",
                            ".###...###..",
                            "............",
                            "............",
                        }));
}

// Drawing with a clip must give exactly the unclipped drawing inside the
// clip and nothing outside it.
TEST_F(DrawTextTest, ClippedDrawingIsTheUnclippedDrawingCutToTheClip) {
  struct Case {
    const char* side;
    int32_t x, y, w, h;  // clip
    int32_t text_x, text_y;
  };
  // AAxAA is 4 + 4 + 2 + 4 + 4 = 18 wide, so from x 1 it fits the 20 columns. Started at x -6, its
  // second glyph lies at -2 and shows only its last column. Started at y -3, the ink rows of 'A'
  // are -2..0 and only the last one shows.
  const Case cases[] = {
      {"left, inside the first glyph", 3, 0, 20, 10, 1, 2},
      {"text starts left of the bitmap", 0, 0, 20, 10, -6, 2},
      {"right, inside the last glyph", 0, 0, 11, 10, 1, 2},
      {"top, through the glyph rows", 0, 4, 20, 10, 1, 2},
      {"bottom, through the glyph rows", 0, 0, 20, 5, 1, 2},
      {"text starts above the bitmap", 0, 0, 20, 10, 1, -3},
      {"all four sides", 3, 3, 6, 2, 1, 1},
      {"clip away from the text", 15, 8, 3, 2, 1, 1},
      {"empty clip", 5, 5, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const uint32_t whole = new_bitmap(20, 10);
    draw(whole, c.text_x, c.text_y, "AAxAA");
    const uint32_t clipped = new_bitmap(20, 10);
    bitmap_set_clip(*bitmap_at(runtime().graphics.bitmaps, clipped), c.x, c.y, c.w, c.h);
    draw(clipped, c.text_x, c.text_y, "AAxAA");

    const std::vector<std::string> full = picture(whole);
    const std::vector<std::string> cut = picture(clipped);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) {
        // The clip is half-open: its left and top edges belong to it, x + w and y + h do not. For
        // the empty clip this is false everywhere, so the whole bitmap must stay untouched.
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        EXPECT_EQ(cut[y][x], inside ? full[y][x] : '.') << "at " << x << "," << y;
      }
    }
    bitmap_free(runtime().graphics.bitmaps, whole);
    bitmap_free(runtime().graphics.bitmaps, clipped);
  }
}

// The clip is compared with the glyph's box, not its ink. The box fits, so the ink runs on past
// the clip's right edge 8 and bottom edge 5. Its sixth column would fall on x 10, outside the 10
// pixel wide bitmap, and is dropped.
TEST_F(DrawTextTest, InkBeyondABoxInsideTheClipIsDrawnButNeverOutsideTheBitmap) {
  const uint32_t h = new_bitmap(10, 8);
  bitmap_set_clip(*bitmap_at(runtime().graphics.bitmaps, h), 0, 0, 8, 5);
  draw(h, 5, 0, "W");  // box 5..8 x 0..5 inside the clip; ink 5..10 x 3..7
  EXPECT_EQ(picture(h), (std::vector<std::string>{
                            "..........",
                            "..........",
                            "..........",
                            ".....#####",
                            ".....#....",
                            ".....#....",
                            ".....#####",
                            "..........",
                        }));
}

// The box is as wide as the advances, 4 + 2 = 6, and as high as the font, 5, so from y 1 it would
// end at row 6 without the clip. The ink lies over it.
TEST_F(DrawTextTest, BackgroundBoxHasTheMeasuredSizeInsideTheClip) {
  const uint32_t h = new_bitmap(12, 7);
  set_text_style(runtime().text, static_cast<int32_t>(PAPER), INK, 0);
  bitmap_set_clip(*bitmap_at(runtime().graphics.bitmaps, h), 0, 0, 12, 5);
  draw(h, 1, 1, "Ax");  // 6 x 5, cut at the clip's bottom (row 5)
  EXPECT_EQ(picture(h), (std::vector<std::string>{
                            "............",
                            ".bbbb#b.....",
                            ".b#bbbb.....",
                            ".#b#bbb.....",
                            ".###bbb.....",
                            "............",
                            "............",
                        }));
}

// A background of -1 means none, while 0 is plain black. The dot covers only x 0, so the pixel at
// x 1 shows the background alone.
TEST_F(DrawTextTest, BlackBackgroundIsDrawnAndNoneIsNot) {
  const uint32_t h = new_bitmap(4, 6);
  Bitmap& b = *bitmap_at(runtime().graphics.bitmaps, h);
  for (int i = 0; i < 24; ++i) b.pixels[i * 4 + PIXEL_GREEN] = 0x77;  // not black
  set_text_style(runtime().text, -1, INK, 0);
  draw(h, 0, 0, "x");
  EXPECT_EQ(pixel_colour(&b.pixels[4 * 1]), 0x7700u);  // no background
  set_text_style(runtime().text, 0, INK, 0);
  draw(h, 0, 0, "x");
  EXPECT_EQ(pixel_colour(&b.pixels[4 * 1]), 0u);            // black box 2 x 5
  EXPECT_EQ(pixel_colour(&b.pixels[4 * 2]), 0x7700u);       // beyond its width
  EXPECT_EQ(pixel_colour(&b.pixels[5 * 16 + 4]), 0x7700u);  // below its height
}

TEST_F(DrawTextTest, InkIsBlendedWithTheBlendLevel) {
  const uint32_t h = new_bitmap(2, 2);
  // The level weights what the bitmap already holds: the old red 0 counts 128 parts of 255, the
  // ink's 255 the other 127.
  runtime().graphics.blend.set(128);
  set_text_style(runtime().text, -1, 0x0000FF, 0);
  draw(h, 0, 0, "x");
  const Bitmap& b = *bitmap_at(runtime().graphics.bitmaps, h);
  EXPECT_EQ(b.pixels[PIXEL_RED], 127);  // (0 * 128 + 255 * 127 + 127) / 255
  EXPECT_EQ(b.pixels[PIXEL_GREEN], 0);
}

TEST_F(DrawTextTest, FollowsTheBitmapsOrientation) {
  const uint32_t h = new_bitmap(6, 5);
  // Logical x lands on physical 5 - x in this 6 wide bitmap, so the tip of the 'A' at x 1 appears
  // at 4. picture() reads physical pixels and so shows the mirroring.
  bitmap_set_orientation(*bitmap_at(runtime().graphics.bitmaps, h), 4);  // mirrored
  draw(h, 0, 0, "A");
  EXPECT_EQ(picture(h), (std::vector<std::string>{
                            "......",
                            "....#.",
                            "...#.#",
                            "...###",
                            "......",
                        }));
}

TEST_F(DrawTextTest, ReportsTheTextBoxOnTheScreen) {
  screen_bitmap_create(runtime().graphics.bitmaps, 40, 20);
  runtime().graphics.launched = true;
  // Taking the rectangle also empties it, so this call clears anything pending and each later one
  // reports only the draw before it.
  dirty_rect_take(runtime().graphics);
  draw(SCREEN_BITMAP, 5, 7, "AxA");
  // Right is 5 + 10 = 15 from the advances 4 + 2 + 4, and bottom is 7 + 5 = 12 from the font
  // height.
  EXPECT_EQ(dirty_rect_take(runtime().graphics), (ScreenRect{5, 7, 15, 12}));
  draw(SCREEN_BITMAP, 3, 4, "");  // nothing drawn, the degenerate box reported
  EXPECT_EQ(dirty_rect_take(runtime().graphics), (ScreenRect{3, 4, 3, 9}));

  const uint32_t other = new_bitmap(4, 4);
  draw(other, 0, 0, "A");
  EXPECT_TRUE(dirty_rect_take(runtime().graphics).empty());
}

TEST_F(DrawTextTest, NothingHappensWithoutAFontOrABitmap) {
  const uint32_t h = new_bitmap(4, 6);
  set_text_style(runtime().text, 0, INK, 9);  // no font 9
  draw(h, 0, 0, "AA");
  EXPECT_EQ(picture(h), std::vector<std::string>(6, "...."));
  set_text_style(runtime().text, 0, INK, 0);
  // These two draws have no picture to compare; the test passes if they return without a crash.
  draw(77, 0, 0, "AA");   // a free slot
  draw(500, 0, 0, "AA");  // beyond the table
}

}  // namespace
}  // namespace orva
