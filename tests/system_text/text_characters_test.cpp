/*
 * Checks how a text is split into characters and how many bytes a run of them takes. The
 * parameterised test splits each listed text, compares the lengths and codes with the expected
 * ones, then asks for the byte total of the same characters. A separate test asks for the totals
 * of growing prefixes, going one past the end.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "graphics/system_text_characters.h"

namespace orva {
namespace {

struct CharacterCase {
  const char* name;
  std::string text;
  std::vector<uint32_t> lengths;  // bytes of each character
  std::u32string codes;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class CharacterSplit : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterSplit, FollowsTheByteCountingRule) {
  const CharacterCase& c = GetParam();
  std::vector<TextCharacter> chars;
  split_characters(c.text, chars);
  std::vector<uint32_t> lengths;
  std::u32string codes;
  for (const TextCharacter& ch : chars) {
    lengths.push_back(ch.length);
    codes += ch.code;
  }
  EXPECT_EQ(lengths, c.lengths);
  EXPECT_EQ(codes, c.codes);
  // The bytes of all characters are the text up to where the count ends.
  uint32_t total = 0;
  // When splitting stops early this is less than text.size(): in StrayContinuationEnds it is 1 + 1
  // = 2 of 5 bytes.
  for (uint32_t n : c.lengths) total += n;
  EXPECT_EQ(character_bytes(chars, chars.size()), total);
}

// Some literals are split in two because a \x escape takes every hex digit after it, so \x80cd
// would be read as one escape. ZeroEnds passes the length 5, since std::string would otherwise
// stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(Texts, CharacterSplit,
                         ::testing::Values(CharacterCase{"Ascii", "Hi!", {1, 1, 1}, U"Hi!"},
                                           CharacterCase{"TwoThreeFourBytes",
                                                         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                                         {2, 3, 4},
                                                         U"\u00E9\u20AC\U0001F600"},
                                           CharacterCase{"SamplePair", "\xD0\x8Dy", {2, 1}, U"\u040Dy"},
                                           // A 3-byte lead with one continuation, then an ASCII letter: the
                                           // malformed character takes the bytes up to the letter.
                                           CharacterCase{"ShortSequence", "a\xE2\x82Z", {1, 2, 1}, U"a\uFFFDZ"},
                                           CharacterCase{"StrayContinuationEnds",
                                                         "ab\x80"
                                                         "cd",
                                                         {1, 1},
                                                         U"ab"},
                                           CharacterCase{"ByteF8Ends",
                                                         "ab\xF8"
                                                         "c",
                                                         {1, 1},
                                                         U"ab"},
                                           CharacterCase{"ZeroEnds", std::string("ab\0cd", 5), {1, 1}, U"ab"},
                                           CharacterCase{"LeadAtTheEnd", "ab\xC3", {1, 1, 1}, U"ab\uFFFD"},
                                           CharacterCase{"OverlongIsReplaced", "\xC0\xAF", {2}, U"\uFFFD"},
                                           CharacterCase{"SurrogateIsReplaced", "\xED\xA0\x80", {3}, U"\uFFFD"},
                                           CharacterCase{"Empty", "", {}, U""}),
                         [](const ::testing::TestParamInfo<CharacterCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CharacterBytes, CountsOnlyTheFirstCharacters) {
  std::vector<TextCharacter> chars;
  split_characters(
      "a\xC3\xA9\xE2\x82\xAC"
      "b",
      chars);
  // Entry n is the byte total of the first n characters: lengths 1, 2, 3 and 1 add up to 1, 3, 6
  // and 7. Entry 5 asks for one more character than the four there are and must stay at 7.
  const std::vector<uint32_t> expected{0, 1, 3, 6, 7, 7};
  for (size_t count = 0; count < expected.size(); ++count) {
    EXPECT_EQ(character_bytes(chars, count), expected[count]) << "count " << count;
  }
}

}  // namespace
}  // namespace orva
