/*
 * Checks the RGB and HSV conversions, the brightness and contrast arithmetic, and the effects that
 * recolour a rectangle of a bitmap. The conversions have a table for each direction because
 * integer rounding does not survive a round trip: (128, 64, 32) gives hsv (14, 191, 128), which
 * converts back to (128, 59, 32). The effect tests then prepare pixels, and where needed a mask,
 * clip or blend level, before the call, and read back either the pixels or the screen's dirty
 * rectangle.
 */
#include <string>

#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/colour_effects.h"
#include "graphics/colour_model.h"
#include "graphics_fixture.h"

namespace orva::test {
namespace {

// A pair is used in one direction only: the test suite decides which half is the input and which
// the expected result.
struct HsvCase {
  Rgb rgb;
  Hsv hsv;
};
// Converting to int makes the stream print numbers, where a byte type would come out as a
// character.
void PrintTo(const HsvCase& c, std::ostream* os) {
  *os << "rgb " << int{c.rgb.red} << " " << int{c.rgb.green} << " " << int{c.rgb.blue} << ", hsv " << int{c.hsv.hue}
      << " " << int{c.hsv.saturation} << " " << int{c.hsv.value};
}

// Cases named by the colour converted from ("rgb_255_0_0_0", "hsv_0_255_255_0").
std::string rgb_case_name(const ::testing::TestParamInfo<HsvCase>& info) {
  const Rgb& c = info.param.rgb;
  // The index keeps names unique even if a colour is listed twice; the separators are underscores
  // because test names allow no other punctuation.
  return "rgb_" + std::to_string(c.red) + "_" + std::to_string(c.green) + "_" + std::to_string(c.blue) + "_" +
         std::to_string(info.index);
}
std::string hsv_case_name(const ::testing::TestParamInfo<HsvCase>& info) {
  const Hsv& c = info.param.hsv;
  return "hsv_" + std::to_string(c.hue) + "_" + std::to_string(c.saturation) + "_" + std::to_string(c.value) + "_" +
         std::to_string(info.index);
}

class RgbToHsvTest : public ::testing::TestWithParam<HsvCase> {};

TEST_P(RgbToHsvTest, Converts) { EXPECT_EQ(rgb_to_hsv(GetParam().rgb), GetParam().hsv); }

// Value is the largest byte and saturation the range scaled by it: for (128, 64, 32) the range is
// 96, and 96 * 255 / 128 = 191.25 is cut to 191. Greys have no range, so hue and saturation are
// both 0.
INSTANTIATE_TEST_SUITE_P(Colours, RgbToHsvTest,
                         ::testing::Values(HsvCase{{255, 0, 0}, {0, 255, 255}}, HsvCase{{0, 255, 0}, {85, 255, 255}},
                                           HsvCase{{0, 0, 255}, {171, 255, 255}},
                                           HsvCase{{255, 255, 0}, {42, 255, 255}},
                                           HsvCase{{128, 64, 32}, {14, 191, 128}},
                                           HsvCase{{200, 10, 30}, {252, 242, 200}},  // negative hue wraps
                                           HsvCase{{0, 0, 0}, {0, 0, 0}}, HsvCase{{90, 90, 90}, {0, 0, 90}},
                                           HsvCase{{255, 0, 255}, {214, 255, 255}}),  // tie: red before blue
                         rgb_case_name);

class HsvToRgbTest : public ::testing::TestWithParam<HsvCase> {};

TEST_P(HsvToRgbTest, Converts) { EXPECT_EQ(hsv_to_rgb(GetParam().hsv), GetParam().rgb); }

// With saturation 0 the hue plays no part, so hue 200 still gives the grey (77, 77, 77).
INSTANTIATE_TEST_SUITE_P(Colours, HsvToRgbTest,
                         ::testing::Values(HsvCase{{0, 255, 5}, {85, 255, 255}}, HsvCase{{17, 0, 255}, {171, 255, 255}},
                                           HsvCase{{128, 59, 32}, {14, 191, 128}}, HsvCase{{77, 77, 77}, {200, 0, 77}},
                                           HsvCase{{255, 0, 0}, {0, 255, 255}},      // sector start: q = V
                                           HsvCase{{255, 5, 0}, {253, 255, 255}},    // 252..255 count as sector 0
                                           HsvCase{{255, 0, 0}, {251, 255, 255}},    // end of sector 5: q = 0
                                           HsvCase{{255, 235, 0}, {41, 255, 255}}),  // t divides by 67830
                         hsv_case_name);

TEST(BrightnessContrast, AppliesContrastThenBrightnessAndClamps) {
  // 200 + (200 - 128) = 272, limited to 255.
  EXPECT_EQ(apply_brightness_contrast(200, 0, 255), 255);
  EXPECT_EQ(apply_brightness_contrast(100, 0, 255), 72);   // 100 + (-28)
  EXPECT_EQ(apply_brightness_contrast(100, 51, 0), 120);   // 100 + 100 * 51 / 255
  // The order shows here: brightness first would give 120, and contrast would then lower it to
  // 112.
  EXPECT_EQ(apply_brightness_contrast(100, 51, 255), 86);  // 72 + 72 * 51 / 255 = 86.4
  // Brightness is a share of the value itself, so -300 takes away more than the whole 20 and the
  // result stops at 0.
  EXPECT_EQ(apply_brightness_contrast(20, -300, 0), 0);
  // Full negative contrast pulls a value all the way to the midpoint 128.
  EXPECT_EQ(apply_brightness_contrast(0, 0, -255), 128);  // (0 - 128) * -255 / 255
}

using ColourEffectsTest = GraphicsTest;

TEST_F(ColourEffectsTest, HueChangeTurnsBlueRedAndLeavesGreysAlone) {
  // One saturated pixel beside two greys. Hue 0 at full saturation and value is pure red, while a
  // grey has no saturation for a new hue to act on.
  const uint32_t h = make_bitmap(3, 1);
  put(h, 0, 0, BLUE);
  put(h, 1, 0, WHITE);
  put(h, 2, 0, make_colour(60, 60, 60));
  adjust_colours(rt, h, 0, 0, 3, 1, 0, -1, 0, 0);
  EXPECT_EQ(at(h, 0, 0), RED);
  EXPECT_EQ(at(h, 1, 0), WHITE);
  EXPECT_EQ(at(h, 2, 0), make_colour(60, 60, 60));
  adjust_colours(rt, h, 0, 0, 3, 1, -1, -1, 100, 0);  // brightness on grey: still untouched
  EXPECT_EQ(at(h, 2, 0), make_colour(60, 60, 60));
}

TEST_F(ColourEffectsTest, SaturationAndHueArgumentsWrapModulo256) {
  const uint32_t h = make_bitmap(2, 1, make_colour(128, 64, 32));  // (14, 191, 128)
  // 341 wraps to hue 85, while the value of 128 is kept.
  adjust_colours(rt, h, 0, 0, 1, 1, 256 + 85, 255, 0, 0);
  EXPECT_EQ(at(h, 0, 0), make_colour(0, 128, 2));    // hsv (85, 255, 128)
  // 256 wraps to 0. The pixel keeps its colour rather than turning into the grey (128, 128, 128).
  adjust_colours(rt, h, 1, 0, 1, 1, -1, 256, 0, 0);  // saturation 0: unchanged
  EXPECT_EQ(at(h, 1, 0), make_colour(128, 64, 32));
}

TEST_F(ColourEffectsTest, GreyUsesTheLumaWeightsThenContrast) {
  const uint32_t h = make_bitmap(2, 1);
  put(h, 0, 0, RED);
  put(h, 1, 0, make_colour(200, 200, 200));
  grey_rect(rt, h, 0, 0, 1, 1, 0, 0);
  // The luma of equal channels is the channel itself, 200, and full contrast lifts it to 272,
  // which is limited to white.
  grey_rect(rt, h, 1, 0, 1, 1, 0, 255);
  EXPECT_EQ(at(h, 0, 0), make_colour(76, 76, 76));
  EXPECT_EQ(at(h, 1, 0), WHITE);
}

TEST_F(ColourEffectsTest, EffectsSkipMaskedPixelsStayInTheClipAndIgnoreTheBlend) {
  const uint32_t h = make_bitmap(4, 2, BLUE);
  put(h, 1, 0, MAGENTA);
  bitmap_build_mask(rt, h, MAGENTA, MAGENTA);
  bitmap_set_clip(bitmap(h), 0, 0, 3, 1);
  rt.graphics.blend.set(200);
  // The rectangle overhangs the bitmap, so the clip leaves x = 0 to 2 of row 0, and the mask
  // removes x = 1. The grey 29 is written in full; at level 200 the blue byte would have come out
  // as 206.
  grey_rect(rt, h, -1, -1, 10, 10, 0, 0);
  EXPECT_EQ(picture(h, BLUE, {{make_colour(29, 29, 29), 'g'}, {MAGENTA, 'm'}}),
            (std::vector<std::string>{"gmg.", "...."}));
  adjust_colours(rt, h, 1, 0, 1, 1, 0, 200, 0, 0);
  EXPECT_EQ(at(h, 1, 0), MAGENTA);
}

TEST_F(ColourEffectsTest, GradientRunsFromBlackToFullValueAndGreyToHue) {
  // Three pixels a side give both ends and an exact middle: in the bottom row, white and (255, 5,
  // 0) average to (255, 130, 127).
  const uint32_t h = make_bitmap(3, 3);
  gradient_rect(rt, h, 0, 0, 3, 3, 0);
  // Hue 0 at blend level 0: position 5.9765625, sector 5, (V, q, p) on the right.
  EXPECT_EQ(at(h, 0, 0), 0u);
  EXPECT_EQ(at(h, 0, 2), WHITE);
  EXPECT_EQ(at(h, 0, 1), make_colour(127, 127, 127));
  EXPECT_EQ(at(h, 2, 2), make_colour(255, 5, 0));
  EXPECT_EQ(at(h, 1, 2), make_colour(255, 130, 127));
}

TEST_F(ColourEffectsTest, GradientUnderABlendLevelLandsInSectorSix) {
  const uint32_t h = make_bitmap(3, 3);
  // The level changes the hue's position as well as the mixing: the corner is yellow instead of
  // (255, 5, 0), and (0 * 1 + 255 * 254 + 127) / 255 = 254.
  rt.graphics.blend.set(1);
  gradient_rect(rt, h, 0, 0, 3, 3, 0);
  // Right column, bottom row: yellow (V, q = V, p = 0), blended over black.
  EXPECT_EQ(at(h, 2, 2), make_colour(254, 254, 0));
}

TEST_F(ColourEffectsTest, NegativeSizesFlipTheGradientAndKeepItsRectangle) {
  make_screen(4, 4);
  // A negative size mirrors the picture but still covers x and y from 1 to 3; it does not extend
  // to the left of or above the start.
  gradient_rect(rt, SCREEN_BITMAP, 1, 1, -3, -3, 0);
  EXPECT_EQ(at(SCREEN_BITMAP, 3, 1), WHITE);  // grey column on the right, full value on top
  EXPECT_EQ(at(SCREEN_BITMAP, 1, 3), 0u);     // black row at the bottom
  EXPECT_EQ(at(SCREEN_BITMAP, 1, 1), make_colour(255, 5, 0));
  EXPECT_EQ(dirty_rect_take(rt.graphics), (ScreenRect{1, 1, 4, 4}));
  // A width of zero draws nothing and so reports nothing.
  gradient_rect(rt, SCREEN_BITMAP, 0, 0, 0, 3, 0);
  EXPECT_TRUE(dirty_rect_take(rt.graphics).empty());
}

TEST_F(ColourEffectsTest, OnePixelGradientShowsTheSaturatedHue) {
  const uint32_t h = make_bitmap(2, 2);
  // With a single pixel there is no span to step over, and the far end of both axes is used: full
  // value and full saturation.
  gradient_rect(rt, h, 0, 0, 1, 1, 0);
  EXPECT_EQ(at(h, 0, 0), make_colour(255, 5, 0));
  // One column by two rows: the column is saturated at once, while the value still runs from black
  // to full.
  gradient_rect(rt, h, 1, 0, 1, 2, 0);
  EXPECT_EQ(at(h, 1, 0), 0u);
  EXPECT_EQ(at(h, 1, 1), make_colour(255, 5, 0));
}

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

TEST_F(ColourEffectsTest, RecolouringTheScreenReportsTheClippedRectangle) {
  make_screen(10, 10);
  // Columns -2 to 2 are cut to 0 to 2 and rows 3 to 22 to 3 to 9, which with exclusive far edges
  // is {0, 3, 3, 10}.
  grey_rect(rt, SCREEN_BITMAP, -2, 3, 5, 20, 0, 0);
  EXPECT_EQ(dirty_rect_take(rt.graphics), (ScreenRect{0, 3, 3, 10}));
  // These pixels are greys that the call leaves alone, yet the rectangle is reported: the report
  // follows the area, not actual changes.
  adjust_colours(rt, SCREEN_BITMAP, 4, 4, 2, 2, 0, -1, 0, 0);
  EXPECT_EQ(dirty_rect_take(rt.graphics), (ScreenRect{4, 4, 6, 6}));
  grey_rect(rt, SCREEN_BITMAP, 20, 0, 5, 5, 0, 0);
  EXPECT_TRUE(dirty_rect_take(rt.graphics).empty());
}

}  // namespace
}  // namespace orva::test
