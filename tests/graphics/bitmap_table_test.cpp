/*
 * Tests the bitmap table and the drawing calls that reach bitmaps through its handles. A typical
 * test creates a bitmap, sets its orientation or clip, draws in logical coordinates, then compares
 * the physical pixels or reads them back through get_pixel. The tests count on a table that starts
 * without bitmaps and with a count of 1. Where an orientation is invalid, a recording host
 * collects the messages, which reveal the bitmaps an operation looked up. The last tests let the
 * screen's logical size differ from its allocated pixels.
 */
#include <gtest/gtest.h>

#include <functional>

#include "graphics/blit.h"
#include "graphics/drawing.h"
#include "graphics_fixture.h"
#include "support/recording_host.h"

namespace orva::test {
namespace {

using BitmapTableTest = GraphicsTest;

TEST_F(BitmapTableTest, FillsHandlesInOrderThenReportsFullAndReusesTheLowestFreeSlot) {
  BitmapTable& table = rt.graphics.bitmaps;
  // Handles start at 1, so MAX_BITMAPS - 1 bitmaps fill the table and its count then equals
  // MAX_BITMAPS.
  for (uint32_t expected = 1; expected < MAX_BITMAPS; ++expected) {
    ASSERT_EQ(bitmap_create(table, 2, 2), expected);
  }
  EXPECT_EQ(bitmap_create(table, 2, 2), BITMAP_TABLE_FULL);
  EXPECT_EQ(table.count, MAX_BITMAPS);
  bitmap_free(table, 5);
  // Every other slot is taken, so the new bitmap must land in slot 5; its different size shows
  // that the slot holds the new bitmap and not the freed one.
  EXPECT_EQ(bitmap_create(table, 3, 3), 5u);
  EXPECT_EQ(bitmap(5).physical_width, 3);
}

// The count is one more than the highest handle in use. Freeing 2 and 3 leaves it at 5 because 4
// is still used; freeing 4 then steps down past the free slots 3 and 2 to handle 1, giving 2. With
// no bitmaps left it rests at 1.
TEST_F(BitmapTableTest, FreeingTheHighestHandleLowersTheCountPastFreeSlotsButNotBelowOne) {
  BitmapTable& table = rt.graphics.bitmaps;
  for (int i = 0; i < 4; ++i) bitmap_create(table, 1, 1);  // handles 1..4
  bitmap_free(table, 2);
  bitmap_free(table, 3);
  EXPECT_EQ(table.count, 5u);
  bitmap_free(table, 4);
  EXPECT_EQ(table.count, 2u);
  bitmap_free(table, 1);
  EXPECT_EQ(table.count, 1u);
  bitmap_free(table, 1);  // already free: nothing happens
  EXPECT_EQ(table.count, 1u);
}

TEST_F(BitmapTableTest, NewBitmapIsBlackWithFullClipAndOrientationZero) {
  const uint32_t h = make_bitmap(7, 5);
  const Bitmap& b = bitmap(h);
  // Seven pixels of four bytes each, with no padding at the end of the row.
  EXPECT_EQ(b.line_length, 28);
  EXPECT_EQ(b.orientation, 0);
  // A key mask exists only after it has been built, so a new bitmap has none.
  EXPECT_EQ(b.key_mask, nullptr);
  const ClipBox clip = bitmap_get_clip(b);
  EXPECT_EQ(clip.x, 0);
  EXPECT_EQ(clip.y, 0);
  EXPECT_EQ(clip.width, 7);
  EXPECT_EQ(clip.height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(get_pixel(rt, h, x, y), 0u);
  EXPECT_TRUE(spare_bytes_are(h, 0));
}

TEST_F(BitmapTableTest, NegativeWidthIsTakenAsItsMagnitude) {
  const uint32_t h = make_bitmap(-6, 2);
  EXPECT_EQ(bitmap(h).physical_width, 6);
  EXPECT_EQ(bitmap(h).logical_width, 6);
}

// A negative width is accepted by magnitude, but -32768 would need 32768, one more than a signed
// 16-bit number holds. A negative height is refused outright.
TEST_F(BitmapTableTest, UnrepresentableSizesFailAndLeaveTheTableUnchanged) {
  BitmapTable& table = rt.graphics.bitmaps;
  const struct {
    int32_t width, height;
  } cases[] = {{MAX_BITMAP_WIDTH + 1, 1}, {-32768, 1}, {4, -1}, {4, MAX_BITMAP_HEIGHT + 1}};
  for (const auto& c : cases) {
    // The value for a full table also reports an impossible size, so callers cannot tell the two
    // failures apart by the result.
    EXPECT_EQ(bitmap_create(table, c.width, c.height), BITMAP_TABLE_FULL) << c.width << "x" << c.height;
    EXPECT_EQ(table.count, 1u);
  }
}

// A width of 0 is valid and takes a handle, but no pixels are allocated. Each drawing call
// therefore has to cope with a null pixel pointer, and get_pixel answers with no value, not with
// black.
TEST_F(BitmapTableTest, ZeroSizedBitmapTakesASlotAndIgnoresAllDrawing) {
  const uint32_t h = make_bitmap(0, 10);
  ASSERT_NE(bitmap_at(rt.graphics.bitmaps, h), nullptr);
  EXPECT_EQ(bitmap(h).pixels, nullptr);
  set_pixel(rt, h, 0, 0, WHITE);
  fill_rect(rt, h, -5, -5, 50, 50, WHITE, RED);
  draw_ellipse(rt, h, 0, 0, 10, 10, WHITE, RED);
  EXPECT_EQ(get_pixel(rt, h, 0, 0), std::nullopt);
}

TEST_F(BitmapTableTest, HandlesOfFreeSlotsOrBeyondTheTableNameNoBitmap) {
  const uint32_t h = make_bitmap(2, 2);
  bitmap_free(rt.graphics.bitmaps, h);
  // The list mixes a freed handle, large values and 0, whose slot is empty here because no screen
  // has been created. Drawing through such a handle has to be harmless, as callers are not
  // required to check it first.
  for (uint32_t handle : {h, 99u, 100u, 0xFFFFFFFFu, 0u}) {
    EXPECT_EQ(bitmap_at(rt.graphics.bitmaps, handle), nullptr) << handle;
    EXPECT_FALSE(resolve_target(rt, handle).has_value()) << handle;
    set_pixel(rt, handle, 0, 0, WHITE);  // ignored
  }
}

// Logical (x, y) lies at physical (column, row) as the orientation says.
struct OrientationCase {
  uint16_t orientation;
  int32_t column, row;      // physical position of logical (1, 0) on a 4 x 3 bitmap
  int32_t column_y, row_y;  // physical position of logical (0, 1)
};
// Gives GoogleTest a readable description of a failing case in place of the struct's raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

class OrientationTest : public GraphicsTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(OrientationTest, MapsLogicalPixelsToPhysicalOnes) {
  const OrientationCase& c = GetParam();
  const uint32_t h = make_bitmap(4, 3);
  bitmap_set_orientation(bitmap(h), c.orientation);
  const int32_t W = bitmap(h).logical_width, H = bitmap(h).logical_height;
  // Bit 0 of the orientation exchanges width and height: the 4 x 3 bitmap is 3 x 4 logically for
  // odd values.
  EXPECT_EQ(W, c.orientation & 1 ? 3 : 4);
  EXPECT_EQ(H, c.orientation & 1 ? 4 : 3);
  // Every logical pixel lands on a distinct physical pixel.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) set_pixel(rt, h, x, y, make_colour(uint8_t(x + 1), uint8_t(y + 1), 7));
  // Each logical pixel was written with blue 7. Twelve writes can fill all twelve physical pixels
  // only if no two of them land on the same one.
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t column = 0; column < 4; ++column) EXPECT_EQ(colour_blue(at(h, column, row)), 7);
  // Red and green hold x + 1 and y + 1, so logical (1, 0) has the colour (2, 1, 7). In orientation
  // 1, with W = 3, (y, W-1-x) puts it at column 0, row 1, and puts logical (0, 1) at column 1, row
  // 2.
  EXPECT_EQ(at(h, c.column, c.row), make_colour(2, 1, 7));
  EXPECT_EQ(at(h, c.column_y, c.row_y), make_colour(1, 2, 7));
  EXPECT_EQ(get_pixel(rt, h, W - 1, H - 1), make_colour(uint8_t(W), uint8_t(H), 7));
}

// W, H are the logical size: 4 x 3 for even orientations, 3 x 4 for odd.
INSTANTIATE_TEST_SUITE_P(AllEight, OrientationTest,
                         ::testing::Values(OrientationCase{0, 1, 0, 0, 1},   // (x, y)
                                           OrientationCase{1, 0, 1, 1, 2},   // (y, W-1-x), W = 3
                                           OrientationCase{2, 2, 2, 3, 1},   // (W-1-x, H-1-y)
                                           OrientationCase{3, 3, 1, 2, 0},   // (H-1-y, x), H = 4
                                           OrientationCase{4, 2, 0, 3, 1},   // (W-1-x, y)
                                           OrientationCase{5, 3, 1, 2, 2},   // (H-1-y, W-1-x)
                                           OrientationCase{6, 1, 2, 0, 1},   // (x, H-1-y)
                                           OrientationCase{7, 0, 1, 1, 0}),  // (y, x)
                         [](const auto& info) { return "Orientation" + std::to_string(info.param.orientation); });

TEST_F(BitmapTableTest, OrientationExchangesLogicalSizeOnlyWhenOddnessChanges) {
  const uint32_t h = make_bitmap(100, 50);
  Bitmap& b = bitmap(h);
  bitmap_set_orientation(b, 1);
  EXPECT_EQ(b.logical_width, 50);
  EXPECT_EQ(b.logical_height, 100);
  // The clip is kept in logical coordinates, so it has to follow the exchange; the old 100 x 50
  // box would not fit the new shape.
  const ClipBox clip = bitmap_get_clip(b);
  EXPECT_EQ(clip.width, 50);
  EXPECT_EQ(clip.height, 100);
  // 1 and 3 are both odd, so the size stays 50 x 100. Going from 3 to 2 changes the oddness and
  // exchanges it back.
  bitmap_set_orientation(b, 3);
  EXPECT_EQ(b.logical_width, 50);
  bitmap_set_orientation(b, 2);
  EXPECT_EQ(b.logical_width, 100);
  EXPECT_EQ(b.logical_height, 50);
}

TEST_F(BitmapTableTest, PixelZeroInOrientationOneAndFourLandsWhereExpected) {
  const uint32_t h = make_bitmap(6, 4);
  bitmap_set_orientation(bitmap(h), 1);
  // The 6 x 4 bitmap is 4 wide logically in orientation 1, so (y, W-1-x) sends (0, 0) to column 0,
  // row 3. In orientation 4 the width is 6 again and (W-1-x, y) gives column 5, row 0.
  set_pixel(rt, h, 0, 0, WHITE);
  EXPECT_EQ(at(h, 0, 3), WHITE);  // column 0 of the last row
  bitmap_set_orientation(bitmap(h), 4);
  set_pixel(rt, h, 0, 0, RED);
  EXPECT_EQ(at(h, 5, 0), RED);  // column width - 1 of the first row
}

struct ClipCase {
  const char* name;
  int32_t x, y, width, height;
  // In the order x, y, width, height, as bitmap_get_clip returns it.
  ClipBox expected;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class SetClipTest : public GraphicsTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SetClipTest, StoresTheClipLimitedToTheBitmap) {
  const ClipCase& c = GetParam();
  const uint32_t h = make_bitmap(20, 10);
  bitmap_set_clip(bitmap(h), c.x, c.y, c.width, c.height);
  const ClipBox got = bitmap_get_clip(bitmap(h));
  EXPECT_EQ(got.x, c.expected.x);
  EXPECT_EQ(got.y, c.expected.y);
  EXPECT_EQ(got.width, c.expected.width);
  EXPECT_EQ(got.height, c.expected.height);
}

// An x of -1 restores the full 20 x 10 clip whatever the other arguments are. A negative top is
// cut off without moving the bottom edge: y = -3 with height 6 covers rows -3 to 2, of which rows
// 0 to 2 remain, so the height becomes 3. At x = 15 only 5 of the 30 columns asked for fit.
INSTANTIATE_TEST_SUITE_P(Cases, SetClipTest,
                         ::testing::Values(ClipCase{"Inside", 2, 3, 5, 4, {2, 3, 5, 4}},
                                           ClipCase{"ResetIgnoresOtherArguments", -1, 7, 1, 1, {0, 0, 20, 10}},
                                           ClipCase{"NegativeTopBecomesZero", 4, -3, 5, 6, {4, 0, 5, 3}},
                                           ClipCase{"RightEdgeLimitedToWidth", 15, 0, 30, 30, {15, 0, 5, 10}},
                                           ClipCase{"EmptyClip", 5, 5, 0, 2, {5, 5, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapTableTest, ClipOfARotatedBitmapCoversItsWholeLogicalSize) {
  const uint32_t h = make_bitmap(100, 50);
  bitmap_set_orientation(bitmap(h), 1);
  // The limits must come from the logical size. Measured against the physical 100 x 50, the height
  // would be cut to 50 and the pixel at (49, 99) lost.
  bitmap_set_clip(bitmap(h), 0, 0, 50, 100);
  const ClipBox got = bitmap_get_clip(bitmap(h));
  EXPECT_EQ(got.width, 50);
  EXPECT_EQ(got.height, 100);
  set_pixel(rt, h, 49, 99, WHITE);
  EXPECT_EQ(get_pixel(rt, h, 49, 99), WHITE);
}

TEST_F(BitmapTableTest, ClipEmptyMakesDrawingDoNothing) {
  const uint32_t h = make_bitmap(4, 4);
  // A negative width gives an empty clip, not an error. Only x = -1 resets the clip, and x is 3
  // here.
  bitmap_set_clip(bitmap(h), 3, 3, -2, 1);
  fill_rect(rt, h, 0, 0, 4, 4, WHITE, COLOUR_NONE);
  set_pixel(rt, h, 3, 3, WHITE);
  EXPECT_EQ(picture(h, 0, {}), (std::vector<std::string>{"....", "....", "....", "...."}));
}

TEST_F(BitmapTableTest, InvalidOrientationShowsBothMessagesAndDrawsNothing) {
  RecordingMachineHost host;
  rt.machine.host = &host;
  // The second message ends with the program counter in eight hex digits, so 0x1234 appears as
  // 00001234.
  rt.machine.regs.set_d(reg::PC, 0x1234);
  const uint32_t h = make_bitmap(3, 2);
  // Valid orientations are 0 to 7. Setting 9 is accepted silently; the messages come later, when a
  // drawing call looks the bitmap up.
  bitmap_set_orientation(bitmap(h), 9);
  set_pixel(rt, h, 0, 0, WHITE);
  ASSERT_EQ(host.messages.size(), 2u);
  // Only the start is compared, because the text goes on after pBits=. rfind with position 0
  // returns 0 exactly when the message begins with the given text.
  EXPECT_EQ(host.messages[0].rfind("D WH=(3,2) linelen=12 pBits=", 0), 0u) << host.messages[0];
  EXPECT_EQ(host.messages[1], "ERR SO: 9 00001234");
  EXPECT_TRUE(spare_bytes_are(h, 0));
  EXPECT_EQ(at(h, 0, 0), 0u);

  host.messages.clear();
  const uint32_t target = make_bitmap(3, 2);
  bitmap_build_mask(rt, h, 0, 0);
  blit(rt, target, 0, 0, h, 0, 0, 3, 2, false, false);
  // Building the mask and looking up the valid target add no messages, so the two found here are
  // the source's pair.
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].rfind("S WH=(3,2) linelen=12", 0), 0u) << host.messages[0];
}

// Which bitmaps an operation looks up, and in what order, decides the
// messages an invalid orientation shows: `roles` lists the first letter of
// each message pair ("D" target, "S" source) in the order shown.
struct LookupCase {
  const char* name;
  // bad has orientation 9 and good a valid one; a case passes bad as target, as source or as both.
  std::function<void(Runtime&, uint32_t bad, uint32_t good)> draw;
  const char* roles;
};

class InvalidOrientationLookupTest : public GraphicsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(InvalidOrientationLookupTest, ShowsOnePairPerLookup) {
  RecordingMachineHost host;
  rt.machine.host = &host;
  const uint32_t bad = make_bitmap(3, 2);
  bitmap_set_orientation(bitmap(bad), 9);
  const uint32_t good = make_bitmap(3, 2, WHITE);
  GetParam().draw(rt, bad, good);
  std::string roles;
  // Messages come in pairs, so the loop steps by two and checks that the second one exists before
  // reading it.
  for (size_t i = 0; i < host.messages.size(); i += 2) {
    roles += host.messages[i].substr(0, 1);
    ASSERT_LT(i + 1, host.messages.size());
    EXPECT_EQ(host.messages[i + 1].rfind("ERR SO: 9 ", 0), 0u) << host.messages[i + 1];
  }
  EXPECT_EQ(roles, GetParam().roles);
  // The bad bitmap started black, so a nonzero pixel would mean that an operation drew despite the
  // failed lookup.
  EXPECT_EQ(at(bad, 0, 0), 0u);
}

const uint8_t THREE_POINTS[12] = {0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 0};

// Where bad is both target and source, the letters show the order and where the operation stops.
// blit fails at the target and never reaches the source, giving D. smooth_blit from 2 x 2 to 1 x 4
// shrinks one way and grows the other, looks up the source first and goes on to the target, giving
// SD; from 2 x 2 to 4 x 4 it stops at the target. Adjusting colours and greying report S although
// they change the bitmap they are given.
INSTANTIATE_TEST_SUITE_P(
    Operations, InvalidOrientationLookupTest,
    ::testing::Values(
        LookupCase{"PolylineLooksUpOncePerSegment",
                   [](Runtime& rt, uint32_t bad, uint32_t) { draw_polyline(rt, bad, 3, THREE_POINTS, 12, RED); }, "DD"},
        LookupCase{"PolylineOfOnePointLooksNothingUp",
                   [](Runtime& rt, uint32_t bad, uint32_t) { draw_polyline(rt, bad, 1, THREE_POINTS, 12, RED); }, ""},
        LookupCase{"FramedRectangleLooksUpOnce",
                   [](Runtime& rt, uint32_t bad, uint32_t) { fill_rect(rt, bad, 0, 0, 2, 2, RED, GREEN); }, "D"},
        LookupCase{"FlatEllipseLooksUpOnce",
                   [](Runtime& rt, uint32_t bad, uint32_t) { draw_ellipse(rt, bad, 0, 0, 0, 2, RED, GREEN); }, "D"},
        LookupCase{"BlitStopsAtTheTarget",
                   [](Runtime& rt, uint32_t bad, uint32_t) { blit(rt, bad, 0, 0, bad, 0, 0, 2, 2, false, false); },
                   "D"},
        LookupCase{"EmptyStretchLooksNothingUp",
                   [](Runtime& rt, uint32_t bad, uint32_t good) {
                     // A target width of 0 ends the call before the lookup, so even a bad target
                     // stays silent.
                     stretch_blit(rt, bad, 0, 0, 0, 2, good, 0, 0, 1, 1, false);
                   },
                   ""},
        LookupCase{"NegativeStretchLooksNothingUp",
                   [](Runtime& rt, uint32_t bad, uint32_t good) {
                     stretch_blit(rt, bad, 0, 0, -2, 2, good, 0, 0, 1, 1, false);
                   },
                   ""},
        LookupCase{"StretchOfEqualSizesIsTheStraightCopy",
                   [](Runtime& rt, uint32_t bad, uint32_t good) {
                     // Equal sizes count as a plain copy even when negative, so the source is
                     // looked up here, unlike in the negative stretch above.
                     stretch_blit(rt, good, 0, 0, -2, -2, bad, 0, 0, -2, -2, false);
                   },
                   "S"},
        LookupCase{
            "SmoothTwoPassLooksUpTheSourceFirstAndBoth",
            [](Runtime& rt, uint32_t bad, uint32_t) { smooth_blit(rt, bad, 0, 0, 1, 4, bad, 0, 0, 2, 2, false); },
            "SD"},
        LookupCase{
            "SmoothOnePassStopsAtTheTarget",
            [](Runtime& rt, uint32_t bad, uint32_t) { smooth_blit(rt, bad, 0, 0, 4, 4, bad, 0, 0, 2, 2, false); }, "D"},
        LookupCase{"ColourAdjustingReadsTheMask",
                   [](Runtime& rt, uint32_t bad, uint32_t) { adjust_colours(rt, bad, 0, 0, 2, 2, 10, 10, 0, 0); }, "S"},
        LookupCase{"GreyingReadsTheMask",
                   [](Runtime& rt, uint32_t bad, uint32_t) { grey_rect(rt, bad, 0, 0, 2, 2, 0, 0); }, "S"},
        LookupCase{"EmptyGradientLooksNothingUp",
                   [](Runtime& rt, uint32_t bad, uint32_t) { gradient_rect(rt, bad, 0, 0, 0, 2, 10); }, ""},
        LookupCase{"GradientLooksUpTheTarget",
                   [](Runtime& rt, uint32_t bad, uint32_t) { gradient_rect(rt, bad, 0, 0, 2, 2, 10); }, "D"},
        LookupCase{"KeyMaskTakesAnyOrientation",
                   [](Runtime& rt, uint32_t bad, uint32_t) { bitmap_build_mask(rt, bad, 0, 0); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapTableTest, ScreenKeepsItsSizeWithinWhatABitmapCanHold) {
  screen_bitmap_create(rt.graphics.bitmaps, 1280, 1024);
  const Bitmap* screen = bitmap_at(rt.graphics.bitmaps, SCREEN_BITMAP);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->physical_width, 1280);
  EXPECT_EQ(screen->logical_height, 1024);
  EXPECT_EQ(bitmap_get_clip(*screen).width, 1280);
  // A width too large for a bitmap is limited for the screen, whereas bitmap_create refuses it.
  // Each call replaces the screen under the same handle.
  screen_bitmap_create(rt.graphics.bitmaps, 40000, 3);
  EXPECT_EQ(bitmap_at(rt.graphics.bitmaps, SCREEN_BITMAP)->physical_width, MAX_BITMAP_WIDTH);
  // Even a 0 x 0 screen keeps its slot filled, so a lookup of the screen handle still returns a
  // bitmap.
  screen_bitmap_create(rt.graphics.bitmaps, 0, 0);
  EXPECT_NE(bitmap_at(rt.graphics.bitmaps, SCREEN_BITMAP), nullptr);
  set_pixel(rt, SCREEN_BITMAP, 0, 0, WHITE);  // an empty screen ignores drawing
}

// A window smaller than the screen's allocation leaves the clip at the
// allocation: drawing beyond the window is kept, copies from there read it,
// and it shows once the window grows. Only reading a single pixel stops at
// the window.
TEST_F(BitmapTableTest, ScreenDrawingBeyondASmallerWindowIsKeptAndReadBack) {
  const struct {
    const char* name;
    std::function<void(Runtime&, uint32_t sprite)> draw;  // draws RED at (12, 6)..(13, 7)
  } cases[] = {
      {"pixel", [](Runtime& r, uint32_t) { set_pixel(r, SCREEN_BITMAP, 12, 6, RED); }},
      {"rectangle", [](Runtime& r, uint32_t) { fill_rect(r, SCREEN_BITMAP, 12, 6, 13, 7, RED, COLOUR_NONE); }},
      {"line", [](Runtime& r, uint32_t) { draw_line(r, SCREEN_BITMAP, 12, 6, 12, 6, RED); }},
      {"blit", [](Runtime& r, uint32_t sprite) { blit(r, SCREEN_BITMAP, 12, 6, sprite, 0, 0, 1, 1, false, false); }},
      {"stretched blit",
       [](Runtime& r, uint32_t sprite) { stretch_blit(r, SCREEN_BITMAP, 12, 6, 1, 1, sprite, 0, 0, 2, 2, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_screen(16, 8);
    // The reference is used again after make_bitmap below, so creating bitmaps must not move the
    // slots of the table.
    Bitmap& screen = bitmap(SCREEN_BITMAP);
    // Written directly to the fields, because going through the clip or orientation calls could
    // recompute the clip this test needs unchanged.
    screen.logical_width = 10;  // the window shrank; the clip stays as set
    screen.logical_height = 5;
    const uint32_t sprite = make_bitmap(2, 2, RED);
    c.draw(rt, sprite);
    // at reads the physical pixel and so sees the drawing; get_pixel below stops at the logical
    // size of 10 x 5 and returns no value.
    EXPECT_EQ(at(SCREEN_BITMAP, 12, 6), RED);
    EXPECT_EQ(get_pixel(rt, SCREEN_BITMAP, 12, 6), std::nullopt);

    const uint32_t copy = make_bitmap(2, 2);
    blit(rt, copy, 0, 0, SCREEN_BITMAP, 12, 6, 1, 1, false, false);
    stretch_blit(rt, copy, 1, 0, 1, 1, SCREEN_BITMAP, 12, 6, 1, 1, false);
    // Two source columns, 11 and 12, shrink to one. Nothing was drawn at column 11, so red proves
    // that column 12 was taken.
    stretch_blit(rt, copy, 0, 1, 1, 1, SCREEN_BITMAP, 11, 6, 2, 1, false);  // copies column 12
    EXPECT_EQ(at(copy, 0, 0), RED);
    EXPECT_EQ(at(copy, 1, 0), RED);
    EXPECT_EQ(at(copy, 0, 1), RED);

    screen.logical_width = 16;  // the window grew back
    screen.logical_height = 8;
    EXPECT_EQ(get_pixel(rt, SCREEN_BITMAP, 12, 6), RED);
    // Freed in each round so that the five cases do not pile up bitmaps in the table.
    bitmap_free(rt.graphics.bitmaps, copy);
    bitmap_free(rt.graphics.bitmaps, sprite);
  }
}

TEST_F(BitmapTableTest, ScreenLogicalSizeBeyondItsPixelsIsNeverDrawnPast) {
  make_screen(8, 4);
  Bitmap& screen = bitmap(SCREEN_BITMAP);
  screen.logical_width = 50;  // the window grew ahead of the allocation
  screen.logical_height = 60;
  // The reset happens while the logical size is 50 x 60 but only 8 x 4 pixels exist, so the full
  // clip has to be limited to the allocation or the fill below would write past it.
  bitmap_set_clip(screen, -1, 0, 0, 0);
  fill_rect(rt, SCREEN_BITMAP, 0, 0, 50, 60, WHITE, COLOUR_NONE);
  EXPECT_EQ(at(SCREEN_BITMAP, 7, 3), WHITE);
  // Column 8 lies inside the logical width but beyond the pixels, so reading has to respect the
  // allocation as well.
  EXPECT_EQ(get_pixel(rt, SCREEN_BITMAP, 8, 0), std::nullopt);
  // Orientation 2 mirrors both axes: with a logical width of 50, x = 0 maps to column 49, far
  // outside the 8 that exist. No expectation follows the ellipse; a stray write would show as a
  // crash or in a memory checker.
  bitmap_set_orientation(screen, 2);
  screen.logical_width = 50;
  draw_ellipse(rt, SCREEN_BITMAP, 0, 0, 50, 60, RED, RED);
}

}  // namespace
}  // namespace orva::test
