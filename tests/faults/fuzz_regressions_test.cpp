// Faults the fuzz harnesses found, kept as cases (the inputs themselves are
// in fuzz/corpus/).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/drawing.h"
#include "graphics/handle_drawing.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

// A clip set with a negative width or height (x + width below x) is empty:
// straight lines across it used to run from the clip's first column
// backwards through memory, for as many pixels as the clip was negative.
// The bitmap is large enough that the stray writes stay inside its pixels.
class InvertedClip : public test::RuntimeFixture {
 protected:
  InvertedClip() {
    handle = bitmap_create(runtime().graphics.bitmaps, 256, 128);
    bitmap = bitmap_at(runtime().graphics.bitmaps, handle);
    std::memset(bitmap->pixels.get(), 0x5A, bytes());
    before.assign(bitmap->pixels.get(), bitmap->pixels.get() + bytes());
  }
  size_t bytes() const { return size_t{bitmap->line_length} * bitmap->physical_height; }
  bool unchanged() const { return std::memcmp(before.data(), bitmap->pixels.get(), bytes()) == 0; }

  uint32_t handle = 0;
  Bitmap* bitmap = nullptr;
  std::vector<uint8_t> before;
};

TEST_F(InvertedClip, HorizontalAndVerticalLinesAndFramesDrawNothing) {
  bitmap_set_clip(*bitmap, -22784, 0, 96, 128);  // right = -22688
  draw_line(runtime(), handle, -30976, 127, 100, 127, 0xFFFFFF);
  draw_line(runtime(), handle, 100, 127, -30976, 127, 0xFFFFFF);
  EXPECT_TRUE(unchanged());
  bitmap_set_clip(*bitmap, 0, -20000, 256, 100);  // bottom = -19900
  draw_line(runtime(), handle, 255, -30000, 255, 127, 0xFFFFFF);
  draw_line(runtime(), handle, 255, 127, 255, -30000, 0xFFFFFF);
  fill_rect(runtime(), handle, -30000, -30000, 255, 127, COLOUR_NONE, 0xFFFFFF);
  fill_rect(runtime(), handle, -30000, -30000, 255, 127, 0xFFFFFF, 0xFFFFFF);
  EXPECT_TRUE(unchanged());
}

}  // namespace
}  // namespace orva
