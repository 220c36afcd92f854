// The graphics services called from assembled programs, as a game calls
// them: arguments in the registers the service rows name, results read back
// from registers.
#include <gtest/gtest.h>

#include "graphics/graphics_services.h"
#include "graphics/pixel_write.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

// The graphics service rows are registered in the constructor, so they are in place before a test
// body loads and runs its program. The first bitmap created in a test gets handle 1, since handle
// 0 is the screen, and the programs rely on this when they write the handle as a literal.
class GraphicsProgramTest : public test::RuntimeFixture {
 protected:
  GraphicsProgramTest() { runtime().services.add(graphics_service_rows()); }

  // Runs from the label start and requires the program to reach its halt. A failed ASSERT only
  // returns from this helper, so the checks in the calling test still run afterwards.
  void run_program(const char* source) {
    load(source);
    const ExecResult r = run("start");
    ASSERT_EQ(r.status, ExecStatus::Halted);
  }
  // Reads physical memory at 4 bytes per pixel, past any orientation or clip. Handle and
  // coordinates go unchecked, so the bitmap must exist and the point must lie inside it.
  uint32_t pixel(uint32_t handle, int x, int y) {
    Bitmap* b = bitmap_at(runtime().graphics.bitmaps, handle);
    return pixel_colour(b->pixels.get() + y * b->line_length + x * 4);
  }
};

TEST_F(GraphicsProgramTest, CreateFillReadBackAndFree) {
  run_program(R"(
start:
    li.w r8e, 6
    li.w r8c, 4
    svc SVC_BITMAP_CREATE       ; d3c = 1
    mov.d r48, r3c
    li.w r8e, 1
    li.w r8c, 1
    li.w r8a, 3                 ; inclusive corner
    li.w r88, 2
    li.d r38, 0x00112233
    svc SVC_FILL_RECT_FILL
    li.w r8e, 3
    li.w r8c, 2
    li.d r38, 0x55555555
    svc SVC_GET_PIXEL           ; d38 = colour
    mov.d r44, r38
    li.w r8e, 4
    li.d r38, 0x55555555
    svc SVC_GET_PIXEL
    mov.d r40, r38
    li.w r8e, 6                 ; outside: d38 unchanged
    li.d r38, 0x77777777
    svc SVC_GET_PIXEL
    svc SVC_BITMAP_GET_INFO
    halt
)");
  // The program copies each result into a spare register, because the next service call reuses r3c
  // or r38.
  EXPECT_EQ(regs().d(0x48), 1u);
  // The fill runs from (1, 1) to (3, 2) with both corners included, so (3, 2) has the fill colour.
  EXPECT_EQ(regs().d(0x44), 0x00112233u);
  // (4, 2) is one column past the fill. The 0 replaces the preloaded 0x55555555, so the service
  // did write its result.
  EXPECT_EQ(regs().d(0x40), 0u);
  EXPECT_EQ(regs().d(0x38), 0x77777777u);
  EXPECT_EQ(regs().w(0x8E), 6);
  // r8c held 2 and r8a held 3 before the info call, so the 4 and the 0 below can only come from
  // it.
  EXPECT_EQ(regs().w(0x8C), 4);
  EXPECT_EQ(regs().w(0x8A), 0);
}

TEST_F(GraphicsProgramTest, InvalidHandlesLeaveResultRegistersAlone) {
  // The screen has to exist first, or the ignored free of handle 0 would have nothing to keep.
  // Handle 150 is then one that was not created, and the registers hold distinct values so that a
  // stray write shows.
  screen_bitmap_create(runtime().graphics.bitmaps, 8, 8);
  run_program(R"(
start:
    li.d r3c, 0                 ; freeing the screen is ignored
    svc SVC_BITMAP_FREE
    li.d r3c, 150
    li.w r8e, 0x1111
    li.w r8c, 0x2222
    li.w r8a, 0x3333
    li.w r88, 0x4444
    svc SVC_BITMAP_GET_INFO
    svc SVC_BITMAP_GET_CLIP
    li.d r38, 0x12345678
    svc SVC_GET_PIXEL
    svc SVC_FILL_RECT
    halt
)");
  EXPECT_NE(bitmap_at(runtime().graphics.bitmaps, SCREEN_BITMAP), nullptr);
  EXPECT_EQ(regs().w(0x8E), 0x1111);
  EXPECT_EQ(regs().w(0x88), 0x4444);
  EXPECT_EQ(regs().d(0x38), 0x12345678u);
}

TEST_F(GraphicsProgramTest, BlendLevelAndLinePatternReturnTheirPreviousValues) {
  run_program(R"(
start:
    li.b ref, 128
    svc SVC_SET_BLEND_LEVEL
    mov.b re0, ref              ; previous: 0
    li.b ref, 7
    svc SVC_SET_BLEND_LEVEL     ; ref = 128
    li.d r30, 0xF0F0F0F0
    svc SVC_SET_LINE_PATTERN    ; d30 = 0xFFFFFFFF
    halt
)");
  // The first call hands back the initial level 0 in the register that brought the new one. It is
  // moved to re0 because the second call overwrites ref with 128.
  EXPECT_EQ(regs().b(0xE0), 0);
  EXPECT_EQ(regs().b(0xEF), 128);
  EXPECT_EQ(runtime().graphics.blend.u, 7);
  EXPECT_EQ(regs().d(0x30), 0xFFFFFFFFu);
  EXPECT_EQ(runtime().graphics.line_pattern, 0xF0F0F0F0u);
}

TEST_F(GraphicsProgramTest, NegativeSourceWidthSelectsTheSmoothCopy) {
  const uint32_t src = bitmap_create(runtime().graphics.bitmaps, 4, 4);
  const uint32_t dst = bitmap_create(runtime().graphics.bitmaps, 4, 2);
  Bitmap* s = bitmap_at(runtime().graphics.bitmaps, src);
  Bitmap* d = bitmap_at(runtime().graphics.bitmaps, dst);
  // One run of eight pixels fills both rows, which works because a row of 4 pixels takes 16 bytes
  // with no padding. The red start colour tells a copied black pixel from an untouched one.
  for (int i = 0; i < 8; ++i) put_rgb(d->pixels.get() + i * 4, 255, 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2) put_rgb(s->pixels.get() + y * 16 + x * 4, 255, 255, 255);
  run_program(R"(
start:
    li.d r3c, 2                 ; destination
    li.w r8e, 0
    li.w r8c, 0
    li.w r82, 2
    li.w r80, 2
    li.d r38, 1                 ; source
    li.w r8a, 0
    li.w r88, 0
    li.w r86, -4                ; smooth, width 4
    li.w r84, 4
    svc SVC_STRETCH_BLIT
    li.w r8e, 2
    li.w r86, 4                 ; pixel-repeating
    svc SVC_STRETCH_BLIT
    halt
)");
  // Each target pixel covers two white and two black samples: 2 x 255 / 4 = 127.5, cut to 127. The
  // second call changes only the target column and the sign of the width, and picks single source
  // pixels instead.
  EXPECT_EQ(pixel(dst, 0, 0), make_colour(127, 127, 127));
  EXPECT_EQ(pixel(dst, 2, 0), 0u);  // source column 1, row 1 only
  EXPECT_EQ(pixel(dst, 3, 1), 0u);
}

TEST_F(GraphicsProgramTest, PolylinePointsComeFromAFarAddress) {
  const uint32_t h = bitmap_create(runtime().graphics.bitmaps, 4, 4);
  run_program(R"(
start:
    li.d r3c, 1
    li.w r8e, 3
    li.b ref, 0                 ; selector 0: SEG0, VM memory
    li.d r38, points
    li.d r34, 0x000000FF
    svc SVC_DRAW_POLYLINE
    halt
points:
    .word 0, 0, 3, 0, 3, 3
)");
  // Three points make two segments, along the top row and down the right column. (2, 0) lies on
  // the first and (3, 2) on the second, while (0, 1) is on neither.
  EXPECT_EQ(pixel(h, 2, 0), 0x000000FFu);
  EXPECT_EQ(pixel(h, 3, 2), 0x000000FFu);
  EXPECT_EQ(pixel(h, 0, 1), 0u);
}

TEST_F(GraphicsProgramTest, RectangleServiceDrawsTheGradientForColourMinusTwo) {
  const uint32_t h = bitmap_create(runtime().graphics.bitmaps, 3, 3);
  run_program(R"(
start:
    li.d r3c, 1
    li.w r8e, 0
    li.w r8c, 0
    li.w r8a, 3
    li.w r88, 3
    li.d r38, 0
    li.d r34, -2
    li.b rea, 0
    svc SVC_FILL_RECT_SIZE
    halt
)");
  // As an ordinary colour, -2 would give the same near-white 0xFFFFFE wherever it is used. Two
  // different colours in one row show that it selects the gradient.
  EXPECT_EQ(pixel(h, 2, 2), make_colour(255, 5, 0));
  EXPECT_EQ(pixel(h, 0, 2), 0x00FFFFFFu);
}

TEST_F(GraphicsProgramTest, ColourAdjustWithSaturationZeroTurnsGrey) {
  const uint32_t h = bitmap_create(runtime().graphics.bitmaps, 2, 1);
  put_rgb(bitmap_at(runtime().graphics.bitmaps, h)->pixels.get(), 255, 0, 0);
  run_program(R"(
start:
    li.d r3c, 1
    li.w r8e, 0
    li.w r8c, 0
    li.w r8a, 1
    li.w r88, 1
    li.w r86, 85
    li.w r84, 0
    li.w r82, 0
    li.w r80, 0
    svc SVC_ADJUST_COLOURS
    halt
)");
  // The three channels come out equal. 76 fits the usual luma weight of red, 0.299 x 255 = 76.2.
  EXPECT_EQ(pixel(h, 0, 0), make_colour(76, 76, 76));
}

TEST_F(GraphicsProgramTest, ColourConversionsUseTheirByteRegisters) {
  run_program(R"(
start:
    li.b re0, 128
    li.b re1, 64
    li.b re2, 32
    li.b re7, 9
    svc SVC_RGB_TO_HSV
    li.b re3, 9
    svc SVC_HSV_TO_RGB
    halt
)");
  // By the usual formulas (128, 64, 32) has a hue of 20 degrees, about 14 on a byte scale, a
  // saturation of 96 / 128 x 255 = 191 and a value of 128.
  EXPECT_EQ(regs().b(0xE4), 14);
  EXPECT_EQ(regs().b(0xE5), 191);
  EXPECT_EQ(regs().b(0xE6), 128);
  // The fourth byte of each result is cleared: re7 and re3 were preloaded with 9 to show it.
  EXPECT_EQ(regs().b(0xE7), 0);
  EXPECT_EQ(regs().b(0xE0), 128);
  // The round trip through bytes is not exact: green went in as 64 and comes back as 59.
  EXPECT_EQ(regs().b(0xE1), 59);
  EXPECT_EQ(regs().b(0xE2), 32);
  EXPECT_EQ(regs().b(0xE3), 0);
}

TEST_F(GraphicsProgramTest, OrientationAndClipRoundTrip) {
  bitmap_create(runtime().graphics.bitmaps, 10, 6);
  run_program(R"(
start:
    li.d r3c, 1
    li.w r8e, 1
    svc SVC_BITMAP_SET_ORIENTATION
    li.w r8e, -1
    svc SVC_BITMAP_SET_CLIP
    svc SVC_BITMAP_GET_CLIP
    mov.w r86, r8a
    mov.w r84, r88
    li.w r8e, 2
    li.w r8c, -3
    li.w r8a, 100
    li.w r88, 5
    svc SVC_BITMAP_SET_CLIP
    svc SVC_BITMAP_GET_CLIP
    halt
)");
  // Orientation 1 swaps the axes, so the full clip of the 10 x 6 bitmap reads as 6 wide and 10
  // high. The program saves both numbers before the next calls overwrite their registers.
  EXPECT_EQ(regs().w(0x86), 6);
  EXPECT_EQ(regs().w(0x84), 10);
  EXPECT_EQ(regs().w(0x8E), 2);
  // The clip is a corner and a size, cut to the bitmap. Rows -3 to 1 leave 0 to 1, hence top 0 and
  // height 2. Width 100 from column 2 is cut to 6 - 2 = 4.
  EXPECT_EQ(regs().w(0x8C), 0);
  EXPECT_EQ(regs().w(0x8A), 4);
  EXPECT_EQ(regs().w(0x88), 2);
}

}  // namespace
}  // namespace orva
