// Every version of the unblended row loops this processor runs against the
// per-pixel definition, on every row length up to a few vector groups and
// every offset of source and destination from a 64-byte boundary, so that
// the vector groups, the rows shorter than a group and the group or pixels
// at a row's end all meet rows of each shape. A row writes
// the colour bytes of its unmasked pixels only: the spare bytes, masked
// pixels and every byte around the row stay as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/blit_rows.h"

namespace orva::test {
namespace {

constexpr int32_t MAX_ROW = 72;  // pixels
constexpr int32_t OFFSETS = 16;  // pixel offsets from a 64-byte boundary
constexpr int32_t GUARD = 16;    // pixels on each side that must stay as they were
constexpr int32_t SPAN = GUARD + OFFSETS + MAX_ROW + GUARD;

// A buffer whose `base` lies on a 64-byte boundary.
struct Aligned {
  std::vector<uint8_t> bytes;
  uint8_t* base;
  explicit Aligned(size_t n) : bytes(n + 64) {
    const auto at = reinterpret_cast<uintptr_t>(bytes.data());
    base = bytes.data() + (64 - at % 64) % 64;
  }
};

class DirectRowTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(DirectRowTest, EveryVersionLengthAndOffsetWritesOnlyUnmaskedColourBytes) {
  const auto [keyed, invert] = GetParam();
  std::mt19937 random(99);
  Aligned src(SPAN * 4), dst(SPAN * 4), mask(SPAN);
  std::vector<uint8_t> before(SPAN * 4), expected(SPAN * 4);
  for (int32_t i = 0; i < SPAN * 4; ++i) src.base[i] = uint8_t(random());
  // Runs of masked and unmasked pixels as well as scattered ones, so that
  // groups meet all-masked, all-unmasked and mixed mask bytes.
  for (int32_t j = 0; j < SPAN; ++j) mask.base[j] = (j / 9) % 3 == 0 || random() % 4 == 0 ? uint8_t(1 + j % 255) : 0;
  const std::vector<ContiguousRow> versions = direct_row_versions(keyed, invert);
  ASSERT_FALSE(versions.empty());
  for (size_t v = 0; v < versions.size(); ++v) {
    for (int32_t n = 0; n <= MAX_ROW; ++n) {
      for (int32_t so = 0; so < OFFSETS; ++so) {
        for (int32_t doff = 0; doff < OFFSETS; ++doff) {
          for (int32_t i = 0; i < SPAN * 4; ++i) before[i] = uint8_t(i * 37 + n * 11 + so * 5 + doff);
          std::copy(before.begin(), before.end(), dst.base);
          expected = before;
          const int32_t s0 = GUARD + so, d0 = GUARD + doff;
          for (int32_t k = 0; k < n; ++k) {
            if (keyed && mask.base[s0 + k] != 0) continue;
            for (int32_t c = 1; c < 4; ++c) {
              const uint8_t s = src.base[(s0 + k) * 4 + c];
              expected[(d0 + k) * 4 + c] = invert ? uint8_t(~s) : s;
            }
          }
          versions[v](dst.base + d0 * 4, src.base + s0 * 4, mask.base + s0, n, BlendLevel{});
          for (int32_t i = 0; i < SPAN * 4; ++i) {
            if (dst.base[i] != expected[i]) {
              FAIL() << "version " << v << " length " << n << " source offset " << so << " destination offset " << doff
                     << ": byte " << i % 4 << " of pixel " << i / 4 - d0 << " is " << int(dst.base[i]) << " instead of "
                     << int(expected[i]);
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DirectRowTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Keyed" : "Plain") +
                                  (std::get<1>(info.param) ? "Inverted" : "Straight");
                         });

}  // namespace
}  // namespace orva::test
