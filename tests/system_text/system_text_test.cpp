/*
 * Draws texts into small bitmaps and checks both the returned value and the pixels. The result
 * packs the bytes of text used in its low 16 bits and the drawn width in its high 16 bits.
 * Expected widths come from width_of, which makes its own font, so a fault in the font cache
 * cannot hide in both numbers. Many tests take a snapshot, draw, and compare; others rely on the
 * white fill, where a pixel that is not white was drawn.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>

#include "graphics/blend_level.h"
#include "system_text_fixture.h"

namespace orva::test {
namespace {

class DrawSystemText : public SystemTextTest {
 protected:
  // True when no pixel outside the rectangle differs from `before`.
  bool unchanged_outside(const std::string& before, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const std::string now = snapshot(dst);
    const Bitmap& b = bitmap(dst);
    for (int32_t y = 0; y < b.physical_height; ++y)
      for (int32_t x = 0; x < b.physical_width; ++x) {
        // The rectangle is half-open: left and top belong to it, right and bottom do not.
        if (x >= left && x < right && y >= top && y < bottom) continue;
        const size_t at = size_t(y) * b.line_length + size_t(x) * 4;
        // Four bytes are compared, so a changed spare byte counts as a changed pixel too.
        if (now.compare(at, 4, before, at, 4) != 0) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed";
          // Stops at the first changed pixel, so one misplaced text gives one failure instead of
          // thousands.
          return false;
        }
      }
    return true;
  }
  // Counts pixels of any colour but white, so the soft edges of glyphs are included.
  int dark_pixels(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) n += at(dst, x, y) != WHITE;
    return n;
  }
};

// The box is wider than the text, so the five bytes are all used and the area touched is as wide
// as the text, not the box.
TEST_F(DrawSystemText, TextThatFitsIsDrawnWhole) {
  const std::string before = snapshot(dst);
  const uint32_t result = draw(request("Hello", 300, 24));
  const int32_t width = width_of(U"Hello", 24);
  EXPECT_EQ(bytes_of(result), 5u);
  EXPECT_EQ(width_of_result(result), static_cast<uint32_t>(width));
  EXPECT_TRUE(unchanged_outside(before, 10, 5, 10 + width, 5 + 24));
  // A draw that did nothing would pass the check above; this one rules it out.
  EXPECT_GT(dark_pixels(10, 5, 10 + width, 5 + 24), 50);
}

TEST_F(DrawSystemText, CutAtSpaceKeepsTheWordsBeforeTheLastSpace) {
  // A box wide enough for "ONE TWO TH" but not for "ONE TWO THR".
  const int32_t box = width_of(U"ONE TWO TH", 24);
  // Makes sure the box really ends inside THREE; otherwise the cut would not be tested where it is
  // meant to fall.
  ASSERT_LT(box, width_of(U"ONE TWO THR", 24));
  const std::string before = snapshot(dst);
  const uint32_t result = draw(request("ONE TWO THREE", box, 24, STYLE_CUT_AT_SPACE));
  // The width includes the space after TWO, although the byte count below leaves it out: 7 bytes,
  // but the width of 8 characters.
  const int32_t drawn = width_of(U"ONE TWO ", 24);
  EXPECT_EQ(bytes_of(result), 7u);
  EXPECT_EQ(width_of_result(result), static_cast<uint32_t>(drawn));
  EXPECT_TRUE(unchanged_outside(before, 10, 5, 10 + drawn, 5 + 24));
}

// One pixel is too narrow for the first letter, so neither way of cutting, nor both together,
// leaves any text to draw.
TEST_F(DrawSystemText, NothingFittingDrawsNothing) {
  const std::string before = snapshot(dst);
  for (uint16_t flags :
       {STYLE_CUT_AT_CHARACTER, STYLE_CUT_AT_SPACE, uint16_t(STYLE_CUT_AT_SPACE | STYLE_CUT_AT_CHARACTER)}) {
    EXPECT_EQ(draw(request("Wide", 1, 24, flags)), 0u) << "flags " << flags;
    // With a background colour the result is the same, and no green strip may be left behind.
    EXPECT_EQ(draw(request("Wide", 1, 24, flags, GREEN)), 0u) << "flags " << flags;
  }
  EXPECT_EQ(snapshot(dst), before);
}

// The count is in bytes, not characters: two accented letters give 4. In the malformed text the
// count of 6 ends before the stray byte \x80.
TEST_F(DrawSystemText, ResultCountsTheUtf8BytesOfTheCharactersUsed) {
  // Two of three two-byte characters fit.
  const int32_t box = width_of(U"\u00E9\u00E9", 20);
  const uint32_t cut = draw(request("\xC3\xA9\xC3\xA9\xC3\xA9", box, 20, STYLE_CUT_AT_CHARACTER));
  EXPECT_EQ(bytes_of(cut), 4u);
  EXPECT_EQ(width_of_result(cut), static_cast<uint32_t>(box));
  // A malformed tail counts up to where the counting rule stops.
  EXPECT_EQ(bytes_of(draw(request("\xD0\x8Dy\xE2\x82Z\x80tail", 390, 20))), 6u);
}

TEST_F(DrawSystemText, MeasureOnlyReturnsTheSameValueAndLeavesTheDestination) {
  const std::string before = snapshot(dst);
  for (uint16_t flags : {uint16_t(0), STYLE_CENTRE, uint16_t(STYLE_ITALIC | STYLE_CUT_AT_SPACE)}) {
    const uint32_t measured = draw(request("Measure me", 90, 20, flags | STYLE_MEASURE_ONLY, GREEN));
    EXPECT_EQ(snapshot(dst), before);
    EXPECT_NE(measured, 0u);
    EXPECT_EQ(draw(request("Measure me", 90, 20, flags, GREEN)), measured) << "flags " << flags;
    // Drawing for real must change the bitmap, or the unchanged snapshot after measuring would
    // prove nothing.
    EXPECT_NE(snapshot(dst), before);
    // White again, so that `before` also holds for the next flags.
    fill(dst, WHITE);
  }
}

TEST_F(DrawSystemText, ItalicWidensTheTextBySizeOverSix) {
  const uint32_t plain = draw(request("Slant", 300, 30, STYLE_MEASURE_ONLY));
  const uint32_t italic = draw(request("Slant", 300, 30, STYLE_ITALIC | STYLE_MEASURE_ONLY));
  // The slant adds a sixth of the size to the width of the italic font: 30 / 6 = 5 pixels.
  EXPECT_EQ(width_of_result(italic), static_cast<uint32_t>(width_of(U"Slant", 30, STYLE_ITALIC) + 30 / 6));
  EXPECT_NE(width_of_result(plain), width_of_result(italic));
}

// A screen height of 3000 still gives the limit found without a screen, 256; 4320 raises it to
// 288.
struct HeightLimitCase {
  int32_t screen_height;  // 0: no screen
  int32_t limited_size;
};
void PrintTo(const HeightLimitCase& c, std::ostream* os) { *os << "screen height " << c.screen_height; }

class SizeLimit : public SystemTextTest, public ::testing::WithParamInterface<HeightLimitCase> {};

TEST_P(SizeLimit, SizeAboveTheScratchHeightUsesTheScratchHeight) {
  if (GetParam().screen_height) {
    screen_bitmap_create(rt.graphics.bitmaps, 8, GetParam().screen_height);
    // The scratch bitmap gets its height here, so the screen has to exist first and the setup is
    // run again.
    system_text_init(rt, 0);
  }
  const int32_t limit = GetParam().limited_size;
  EXPECT_EQ(bitmap(static_cast<uint32_t>(rt.system_text.scratch)).physical_height, limit);
  // 300 lies above each of the limits in the table, so the size is cut down in every case.
  const uint32_t asked = draw(request("Big", 390, 300, STYLE_MEASURE_ONLY));
  EXPECT_EQ(asked, draw(request("Big", 390, limit, STYLE_MEASURE_ONLY)));
  // A size 20 below the limit must measure differently, which shows that the equality above comes
  // from the limit and not from a width that ignores the size.
  EXPECT_NE(asked, draw(request("Big", 390, limit - 20, STYLE_MEASURE_ONLY)));
}

INSTANTIATE_TEST_SUITE_P(Screens, SizeLimit,
                         ::testing::Values(HeightLimitCase{0, 256}, HeightLimitCase{3000, 256},
                                           HeightLimitCase{4320, 288}),
                         [](const ::testing::TestParamInfo<HeightLimitCase>& info) {
                           return "screen_height_" + std::to_string(info.param.screen_height);
                         });

// Both stripe colours have full green and no blue, so black text can only lower red and green. A
// green stripe has no red either, so any red there would have come from a neighbouring yellow
// stripe.
TEST_F(DrawSystemText, GlyphsAreSmoothedOverTheDestinationsPixels) {
  // Stripes of two colours: every pixel of the box either keeps its colour
  // or is darkened towards the black text, none takes another colour.
  for (int32_t y = 0; y < HEIGHT; ++y)
    for (int32_t x = 0; x < WIDTH; ++x) put(dst, x, y, (x / 3) % 2 ? GREEN : YELLOW);
  const std::string before = snapshot(dst);
  const uint32_t result = draw(request("Smooth", 300, 30));
  const int32_t width = static_cast<int32_t>(width_of_result(result));
  int partly = 0;
  for (int32_t y = 5; y < 35; ++y)
    for (int32_t x = 10; x < 10 + width; ++x) {
      // The same stripe formula as in the fill gives the colour this pixel had before the text.
      const uint32_t was = (x / 3) % 2 ? GREEN : YELLOW;
      const uint32_t now = at(dst, x, y);
      ASSERT_LE(colour_red(now), colour_red(was)) << x << "," << y;
      ASSERT_LE(colour_green(now), colour_green(was)) << x << "," << y;
      ASSERT_EQ(colour_blue(now), 0) << x << "," << y;
      // Counts pixels that are neither untouched nor fully covered; text without smoothing would
      // give none.
      partly += colour_green(now) > 0 && colour_green(now) < 255;
    }
  EXPECT_GT(partly, 10);  // anti-aliased edges
  EXPECT_TRUE(unchanged_outside(before, 10, 5, 10 + width, 35));
}

// White text on grey can only lighten it. A pixel darker than 0x80 would mean that something
// besides the text was mixed in, such as the rest of the scratch bitmap.
TEST_F(DrawSystemText, BlendLevelMixesOnlyTheTextIntoTheBackground) {
  fill(dst, 0x00808080);
  rt.graphics.blend.set(128);
  const uint32_t result = draw(request("Blend", 300, 30, 0, COLOUR_NONE, WHITE));
  int lighter = 0;
  for (int32_t y = 5; y < 35; ++y)
    for (int32_t x = 10; x < 10 + static_cast<int32_t>(width_of_result(result)); ++x) {
      const uint32_t now = at(dst, x, y);
      ASSERT_GE(colour_red(now), 0x80) << x << "," << y;
      lighter += colour_red(now) > 0x80;
    }
  EXPECT_GT(lighter, 20);
}

struct AlignCase {
  const char* name;
  uint16_t flags;
  int placement;  // 0 left, 1 centre, 2 right
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class Alignment : public DrawSystemText, public ::testing::WithParamInterface<AlignCase> {};

// The background covers the width of the text, not the whole box, so its edges show the placement.
// A text 60 wide in the box of 300 at x = 10 starts at 10 on the left, at 10 + 240 / 2 = 130 in
// the centre and at 250 on the right.
TEST_P(Alignment, BackgroundBoxLiesWhereTheAlignmentPutsIt) {
  constexpr int32_t box = 300;
  const uint32_t result = draw(request("Place", box, 20, GetParam().flags, GREEN));
  const int32_t t = static_cast<int32_t>(width_of_result(result));
  const int32_t start = GetParam().placement == 0 ? 10 : GetParam().placement == 1 ? 10 + (box - t) / 2 : 10 + box - t;
  for (int32_t y = 0; y < HEIGHT; ++y)
    for (int32_t x = 0; x < WIDTH; ++x) {
      const bool inside = x >= start && x < start + t && y >= 5 && y < 25;
      // Neither the green box nor black text on it yields white, so each pixel inside must have
      // changed and each one outside must not.
      ASSERT_EQ(at(dst, x, y) != WHITE, inside) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, Alignment,
                         ::testing::Values(AlignCase{"Left", 0, 0}, AlignCase{"Centre", STYLE_CENTRE, 1},
                                           AlignCase{"Right", STYLE_RIGHT, 2},
                                           AlignCase{"CentreWinsOverRight", STYLE_CENTRE | STYLE_RIGHT, 1}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

class AlignedWithoutBackground : public DrawSystemText, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(AlignedWithoutBackground, IsSmoothedAgainstThePixelsWhereItLands) {
  // Green under the box's start, blue where the text lands: the text must
  // show no green at all.
  for (int32_t y = 0; y < HEIGHT; ++y)
    for (int32_t x = 0; x < WIDTH; ++x) put(dst, x, y, x < 100 ? GREEN : BLUE);
  // The box spans the bitmap and the text is narrow: anything under 200 pixels wide starts beyond
  // column 100 when centred, and further right when right-aligned. The text so lands on blue
  // alone.
  SystemTextRequest r = request("iii", WIDTH, 30, GetParam());
  r.x = 0;
  draw(r);
  // The first 100 columns are green from the start and are left out. Green further right would
  // mean the glyph edges were mixed with the pixels at the start of the box.
  for (int32_t y = 0; y < HEIGHT; ++y)
    for (int32_t x = 100; x < WIDTH; ++x) ASSERT_EQ(colour_green(at(dst, x, y)), 0) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Flags, AlignedWithoutBackground, ::testing::Values(STYLE_CENTRE, STYLE_RIGHT));

class VerticalText : public SystemTextTest {
 protected:
  static constexpr int32_t BOX = 200;
  VerticalText() {
    // Tall enough for a column of BOX pixels starting at y = 10, with rows to spare below it.
    tall = bitmap_create(rt.graphics.bitmaps, 60, 260);
    fill(tall, WHITE);
  }
  uint32_t tall = 0;
};

TEST_F(VerticalText, ReadsFromBottomToTop) {
  // The same text horizontally at (0, 0), and upwards in a tall bitmap.
  SystemTextRequest across = request("Up!", BOX, 24, 0, GREEN, BLUE);
  across.x = across.y = 0;
  const int32_t t = static_cast<int32_t>(width_of_result(draw(across)));
  SystemTextRequest up = across;
  up.destination = tall;
  up.x = 5;
  up.y = 10;
  up.flags = STYLE_VERTICAL;
  EXPECT_EQ(width_of_result(draw(up)), static_cast<uint32_t>(t));

  int differ = 0;
  // Column k of the horizontal text becomes row 209 - k, counted up from the bottom of the box,
  // and row i becomes column 5 + i. The first letter so stands at the bottom, with its top towards
  // the left.
  for (int32_t k = 0; k < t; ++k)
    for (int32_t i = 0; i < 24; ++i) differ += at(tall, 5 + i, 10 + BOX - 1 - k) != at(dst, k, i);
  EXPECT_EQ(differ, 0);
  // The scratch bitmap is back in its own orientation.
  EXPECT_EQ(bitmap(static_cast<uint32_t>(rt.system_text.scratch)).orientation, 0);
}

TEST_F(VerticalText, AlignmentPlacesTheColumn) {
  for (const auto& [flags, placement] :
       {std::pair{uint16_t(0), 0}, std::pair{STYLE_CENTRE, 1}, std::pair{STYLE_RIGHT, 2}}) {
    // Each placement starts from white, or the column of the previous one would count as drawn.
    fill(tall, WHITE);
    SystemTextRequest r = request("Column", BOX, 20, flags | STYLE_VERTICAL, GREEN);
    r.destination = tall;
    r.x = 5;
    r.y = 10;
    const int32_t t = static_cast<int32_t>(width_of_result(draw(r)));
    // Text runs upwards, so left alignment means the bottom of the box and right alignment the
    // top. With t = 70 the column starts at row 140, 75 or 10.
    const int32_t top = placement == 0 ? 10 + BOX - t : placement == 1 ? 10 + (BOX - t) / 2 : 10;
    for (int32_t y = 0; y < 260; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        const bool inside = x >= 5 && x < 25 && y >= top && y < top + t;
        ASSERT_EQ(at(tall, x, y) != WHITE, inside) << "flags " << flags << " at " << x << "," << y;
      }
  }
}

// The text is cut off at the box: its 60 rows from y = 100 are filled completely, and nothing is
// drawn above or below them.
TEST_F(VerticalText, LeftAlignedTextWiderThanTheBoxStaysInTheBox) {
  SystemTextRequest r = request("A rather long column of text", 60, 20, STYLE_VERTICAL, GREEN);
  r.destination = tall;
  r.x = 5;
  r.y = 100;
  draw(r);
  for (int32_t y = 0; y < 260; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const bool inside = x >= 5 && x < 25 && y >= 100 && y < 160;
      ASSERT_EQ(at(tall, x, y) != WHITE, inside) << x << "," << y;
    }
}

TEST_F(DrawSystemText, VerticalWithoutBackgroundRunsHorizontally) {
  const uint32_t across = draw(request("Flat", 200, 24));
  const std::string horizontal = snapshot(dst);
  // Both draws have to start from the same white bitmap for their snapshots to be comparable.
  fill(dst, WHITE);
  EXPECT_EQ(draw(request("Flat", 200, 24, STYLE_VERTICAL)), across);
  EXPECT_EQ(snapshot(dst), horizontal);
}

// The request is built by a function because the handles it needs exist only once the fixture is
// constructed. Where result_zero is false the result is not checked.
struct BadInputCase {
  const char* name;
  SystemTextRequest (*make)(uint32_t dst, uint32_t scratch);
  bool result_zero;
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// A request that would draw normally, so each case shows the effect of the fields it changes.
// Background and colour keep the defaults of SystemTextRequest.
SystemTextRequest base(uint32_t dst) {
  SystemTextRequest r;
  r.destination = dst;
  r.text = "Text";
  r.x = 5;
  r.y = 5;
  r.box_width = 100;
  r.size = 20;
  return r;
}

class BadInput : public DrawSystemText, public ::testing::WithParamInterface<BadInputCase> {};

// Coming back from the draw is the check that applies to each case; the result is compared only
// where it must be 0.
TEST_P(BadInput, NeverCrashesAndNeverWritesOutside) {
  const uint32_t result = draw(GetParam().make(dst, static_cast<uint32_t>(rt.system_text.scratch)));
  if (GetParam().result_zero) {
    EXPECT_EQ(result, 0u);
  }
}

// Lives as long as the program, so a request may still refer to it after the lambda that made it
// has returned.
const std::string LONG_TEXT(20000, 'W');

INSTANTIATE_TEST_SUITE_P(
    Requests, BadInput,
    ::testing::Values(BadInputCase{"EmptyText",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     r.text = "";
                                     return r;
                                   },
                                   true},
                      BadInputCase{"SizeZero",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     r.size = 0;
                                     return r;
                                   },
                                   true},
                      BadInputCase{"BoxZero",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     r.box_width = 0;
                                     return r;
                                   },
                                   true},
                      BadInputCase{"OnlyStrayBytes",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     // Two continuation bytes without a lead byte, so there is no
                                     // character to draw.
                                     r.text = "\x80\x81";
                                     return r;
                                   },
                                   true},
                      BadInputCase{"ScratchAsDestination", [](uint32_t, uint32_t s) { return base(s); }, true},
                      BadInputCase{"NoSuchBitmap", [](uint32_t, uint32_t) { return base(77); }, false},
                      BadInputCase{"HandleBeyondTable", [](uint32_t, uint32_t) { return base(0xFFFFFFF0u); }, false},
                      BadInputCase{"HugeBox",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     // The largest 16-bit width: right alignment puts the text far
                                     // beyond the 400 columns of the bitmap.
                                     r.box_width = 65535;
                                     r.background = GREEN;
                                     r.flags = STYLE_ITALIC | STYLE_RIGHT;
                                     return r;
                                   },
                                   false},
                      BadInputCase{"FarOutside",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     // Both corners of the box lie outside the bitmap, so no pixel
                                     // of the text can land in it.
                                     r.x = 65535;
                                     r.y = 65535;
                                     return r;
                                   },
                                   false},
                      BadInputCase{"UnknownStyleBits",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     r.flags = 0x7C1F;
                                     return r;
                                   },
                                   false},
                      BadInputCase{"InvalidUtf8",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     // Each sequence is incomplete: C3 is followed by another lead
                                     // byte, E2 82 lacks its third byte, and F0 9F ends the text
                                     // two bytes short.
                                     r.text = "A\xC3\xE2\x82\xF0\x9F";
                                     return r;
                                   },
                                   false},
                      BadInputCase{"LongerThanTheScratch",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     r.text = LONG_TEXT;
                                     // The full scratch height when there is no screen, which
                                     // makes the 20000 letters as wide as they can get.
                                     r.size = 256;
                                     r.box_width = 65535;
                                     r.flags = STYLE_CENTRE;
                                     return r;
                                   },
                                   false},
                      BadInputCase{"LongVerticalText",
                                   [](uint32_t d, uint32_t) {
                                     auto r = base(d);
                                     r.text = LONG_TEXT;
                                     r.flags = STYLE_VERTICAL | STYLE_RIGHT;
                                     // Without a background colour the text would run horizontally
                                     // and the vertical path would not be reached.
                                     r.background = BLUE;
                                     return r;
                                   },
                                   false}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

TEST_F(DrawSystemText, WithoutScratchBitmapNothingIsDrawn) {
  const std::string before = snapshot(dst);
  system_text_release(rt);
  EXPECT_EQ(rt.system_text.scratch, NO_SCRATCH);
  EXPECT_EQ(draw(request("Gone", 100, 20)), 0u);

  // A scratch bitmap the game freed through its handle is not used either.
  system_text_init(rt, 0);
  // Freed behind the back of the text code, so its scratch field still holds the old handle.
  bitmap_free(rt.graphics.bitmaps, static_cast<uint32_t>(rt.system_text.scratch));
  const uint32_t reused = bitmap_create(rt.graphics.bitmaps, 16, 16);
  // The case depends on the handle being given out again: the field now names a valid bitmap that
  // is not the scratch bitmap, and drawing has to notice.
  EXPECT_EQ(static_cast<int32_t>(reused), rt.system_text.scratch);
  EXPECT_EQ(draw(request("Gone", 100, 20)), 0u);
  // Covers both halves of the test, the released scratch bitmap and the replaced one.
  EXPECT_EQ(snapshot(dst), before);
}

}  // namespace
}  // namespace orva::test
