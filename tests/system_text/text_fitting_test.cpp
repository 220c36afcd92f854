// The cutting rules on texts whose characters are all 10 pixels wide.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "graphics/system_text_fitting.h"
#include "graphics/system_text_style.h"

namespace orva {
namespace {

struct FitCase {
  const char* name;
  std::u32string text;
  int32_t box;
  uint16_t flags;
  bool nothing;
  size_t drawn;
  size_t used;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TextFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFitting, CutsAsTheRulesSay) {
  const FitCase& c = GetParam();
  std::vector<int32_t> widths;
  for (size_t k = 0; k <= c.text.size(); ++k) widths.push_back(static_cast<int32_t>(10 * k));
  const TextFit fit = fit_text_to_box(c.text, widths, c.box, c.flags);
  EXPECT_EQ(fit.nothing, c.nothing);
  if (!c.nothing) {
    EXPECT_EQ(fit.drawn, c.drawn);
    EXPECT_EQ(fit.used, c.used);
  }
}

constexpr uint16_t AT_CHAR = STYLE_CUT_AT_CHARACTER;
constexpr uint16_t AT_SPACE = STYLE_CUT_AT_SPACE;

INSTANTIATE_TEST_SUITE_P(
    Rules, TextFitting,
    ::testing::Values(FitCase{"FitsWhole", U"ONE TWO", 70, AT_SPACE | AT_CHAR, false, 7, 7},
                      FitCase{"NoCutDrawsAll", U"ONE TWO THREE", 50, 0, false, 13, 13},
                      FitCase{"CharacterCut", U"ONE TWO THREE", 55, AT_CHAR, false, 5, 5},
                      FitCase{"CharacterCutFirstTooWide", U"ONE", 9, AT_CHAR, true, 0, 0},
                      // Fits "ONE TWO TH" (100) but not "ONE TWO THR": ONE TWO and its
                      // space are drawn, the 7 characters before the space are used.
                      FitCase{"SpaceCut", U"ONE TWO THREE", 100, AT_SPACE, false, 8, 7},
                      FitCase{"SpaceCutOverflowingSpace", U"ONE TWO THREE", 70, AT_SPACE, false, 8, 7},
                      FitCase{"SpaceCutFirstTooWide", U"ONE TWO", 5, AT_SPACE, true, 0, 0},
                      // With no space before the overflow, the space rule keeps only the
                      // first character and reports none used...
                      FitCase{"SpaceCutWithoutSpace", U"ABCDEFG", 35, AT_SPACE, false, 1, 0},
                      // ...unless the character rule is asked for as well.
                      FitCase{"SpaceCutFallsBackToCharacter", U"ABCDEFG", 35, AT_SPACE | AT_CHAR, false, 3, 3},
                      FitCase{"OnlyALeadingSpaceRemains", U" ABCDEFG", 35, AT_SPACE, true, 0, 0}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva
