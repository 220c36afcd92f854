// The blended row loops against the plain integer definition of a blended
// byte, (dst * u + src * v + 127) / 255, over every input they can meet:
// every level, every destination byte and every source byte, in each of the
// three colour bytes, with the spare byte and keyed pixels left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/blend_level.h"
#include "graphics/blit_rows.h"

namespace orva::test {
namespace {

constexpr int32_t ROW = 256;  // pixels: one per source byte value

uint8_t plain_blend(uint8_t d, uint8_t s, BlendLevel level) {
  return static_cast<uint8_t>((uint32_t{d} * level.u + uint32_t{s} * level.v + 127) / 255);
}

BlendLevel level_of(int u) {
  BlendLevel level;
  level.set(static_cast<uint8_t>(u));
  return level;
}

// The destination row for destination byte d: every pixel holds d in red, a
// different function of d in green and blue (so each colour byte meets every
// d over the 256 rows) and a varying spare byte.
std::vector<uint8_t> destination_row(int d) {
  std::vector<uint8_t> row(ROW * 4);
  for (int j = 0; j < ROW; ++j) {
    row[j * 4 + 0] = static_cast<uint8_t>(j * 3 + d);
    row[j * 4 + 1] = static_cast<uint8_t>(d);
    row[j * 4 + 2] = static_cast<uint8_t>(d ^ 0x5A);
    row[j * 4 + 3] = static_cast<uint8_t>(255 - d);
  }
  return row;
}

// The source row: pixel j holds j, a permutation of j and its complement, so
// each colour byte meets every source byte in one row.
std::vector<uint8_t> source_row() {
  std::vector<uint8_t> row(ROW * 4);
  for (int j = 0; j < ROW; ++j) {
    row[j * 4 + 0] = static_cast<uint8_t>(j * 13 + 1);
    row[j * 4 + 1] = static_cast<uint8_t>(j);
    row[j * 4 + 2] = static_cast<uint8_t>(j ^ 0xA5);
    row[j * 4 + 3] = static_cast<uint8_t>(255 - j);
  }
  return row;
}

size_t first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (a[i] == b[i]) ++i;
  return i;
}

TEST(BlendExactTest, HighProductDividesEverySumBy255) {
  for (uint32_t t = 0; t <= 255 * 255 + 127; ++t) {
    ASSERT_EQ(blend_sum_over_255(static_cast<uint16_t>(t + 1)), t / 255) << t;
  }
}

TEST(BlendExactTest, HighProductMatchesThePlainFormulaForEveryLevelAndByte) {
  for (int u = 0; u < 256; ++u) {
    const BlendLevel level = level_of(u);
    for (int d = 0; d < 256; ++d) {
      for (int s = 0; s < 256; ++s) {
        const auto sum_plus_one = static_cast<uint16_t>(d * level.u + s * level.v + 128);
        if (blend_sum_over_255(sum_plus_one) != plain_blend(uint8_t(d), uint8_t(s), level)) {
          FAIL() << "level " << u << " d " << d << " s " << s;
        }
      }
    }
  }
}

// Runs `row` over the 256 pixels in one call, or (odd d) in pieces of 1, 2,
// 3, ... pixels, so that both the vector loops and their tails are covered.
template <typename Call>
void in_pieces(int d, Call call) {
  if (d % 2 == 0) {
    call(0, ROW);
    return;
  }
  int32_t piece = 1;
  for (int32_t k = 0; k < ROW; k += piece, ++piece) call(k, std::min(piece, ROW - k));
}

class BlendExactRowTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(BlendExactRowTest, EveryLevelDestinationAndSourceByte) {
  const auto [keyed, invert] = GetParam();
  const ContiguousRow row = contiguous_row_for(keyed, invert, true);
  const std::vector<uint8_t> src = source_row();
  std::vector<uint8_t> mask(ROW);
  for (int u = 1; u < 256; ++u) {
    const BlendLevel level = level_of(u);
    for (int d = 0; d < 256; ++d) {
      for (int j = 0; j < ROW; ++j) mask[j] = keyed && (j + d + u) % 5 == 0 ? 0xFF : 0;
      const std::vector<uint8_t> before = destination_row(d);
      std::vector<uint8_t> dst = before;
      in_pieces(d, [&](int32_t k, int32_t n) { row(&dst[k * 4], &src[k * 4], &mask[k], n, level); });
      std::vector<uint8_t> expected(ROW * 4);
      for (int j = 0; j < ROW; ++j) {
        for (int c = 0; c < 4; ++c) {
          const uint8_t s = invert ? uint8_t(~src[j * 4 + c]) : src[j * 4 + c];
          expected[j * 4 + c] = c == 0 || mask[j] ? before[j * 4 + c] : plain_blend(before[j * 4 + c], s, level);
        }
      }
      if (dst != expected) {
        const size_t i = first_difference(dst, expected);
        FAIL() << "level " << u << " d " << d << " pixel " << i / 4 << " byte " << i % 4 << ": " << int(dst[i])
               << " instead of " << int(expected[i]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BlendExactRowTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Keyed" : "Plain") +
                                  (std::get<1>(info.param) ? "Inverted" : "Straight");
                         });

TEST(BlendExactTest, FillRowEveryLevelDestinationAndColourByte) {
  for (int u = 1; u < 256; ++u) {
    const BlendLevel level = level_of(u);
    for (int c = 0; c < 256; ++c) {
      const uint8_t red = uint8_t(c), green = uint8_t(c ^ 0xA5), blue = uint8_t(255 - c);
      const uint32_t colour = make_colour(red, green, blue);
      // Pixel j of the row holds destination bytes that are functions of j.
      std::vector<uint8_t> before(ROW * 4);
      for (int j = 0; j < ROW; ++j) {
        before[j * 4 + 0] = static_cast<uint8_t>(j * 7 + c);
        before[j * 4 + 1] = static_cast<uint8_t>(j);
        before[j * 4 + 2] = static_cast<uint8_t>(255 - j);
        before[j * 4 + 3] = static_cast<uint8_t>(j ^ 0x3C);
      }
      std::vector<uint8_t> dst = before;
      in_pieces(c, [&](int32_t k, int32_t n) { blend_fill_row(&dst[k * 4], n, colour, level); });
      std::vector<uint8_t> expected(ROW * 4);
      for (int j = 0; j < ROW; ++j) {
        expected[j * 4 + 0] = before[j * 4 + 0];
        expected[j * 4 + 1] = plain_blend(before[j * 4 + 1], red, level);
        expected[j * 4 + 2] = plain_blend(before[j * 4 + 2], green, level);
        expected[j * 4 + 3] = plain_blend(before[j * 4 + 3], blue, level);
      }
      if (dst != expected) {
        const size_t i = first_difference(dst, expected);
        FAIL() << "level " << u << " colour " << c << " pixel " << i / 4 << " byte " << i % 4 << ": " << int(dst[i])
               << " instead of " << int(expected[i]);
      }
    }
  }
}

}  // namespace
}  // namespace orva::test
