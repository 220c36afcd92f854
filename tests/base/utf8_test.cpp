// The one UTF-8 reader, and the two ways its users treat bytes that are not
// a character.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orva {
namespace {

// Checks the single-character reader by table, then the whole-string helpers on one mixed text.
// Each row holds input bytes and the four fields the reader must return for them; the
// parameterised test body runs once per row, and the row's name becomes part of the test's name.
// The last test sends the same string through for_each_utf8_code and utf8_replacing_bad_bytes and
// expects the same replacements from both, one as code points and one as bytes.
struct ReadCase {
  const char* name;
  // A std::string rather than a C string, so the Zero row can hold a real NUL byte with a length
  // of 1.
  std::string bytes;
  char32_t code;
  uint32_t length;
  bool well_formed;
  // Separate from well_formed: an overlong form or a surrogate is malformed yet has can_start
  // true, while a stray continuation, F8 or FF has both false and a length of 1.
  bool can_start;
};

class ReadUtf8 : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadUtf8, ReadsTheFirstCharacter) {
  const ReadCase& c = GetParam();
  const Utf8Char r = read_utf8(c.bytes);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.length, c.length);
  EXPECT_EQ(r.well_formed, c.well_formed);
  EXPECT_EQ(r.can_start, c.can_start);
}

// The EncodedReplacementIsWellFormed row expects this same code from valid bytes, so code alone
// cannot signal an error; well_formed has to be checked.
constexpr char32_t BAD = UTF8_REPLACEMENT;

INSTANTIATE_TEST_SUITE_P(Bytes, ReadUtf8,
                         ::testing::Values(ReadCase{"Ascii", "A", U'A', 1, true, true},
                                           ReadCase{"Zero", std::string(1, '\0'), 0, 1, true, true},
                                           ReadCase{"TwoBytes", "\xC3\xA9", 0xE9, 2, true, true},
                                           ReadCase{"ThreeBytes", "\xE2\x82\xAC", 0x20AC, 3, true, true},
                                           ReadCase{"FourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true, true},
                                           ReadCase{"LargestScalar", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true, true},
                                           ReadCase{"EncodedReplacementIsWellFormed", "\xEF\xBF\xBD", BAD, 3, true,
                                                    true},
                                           ReadCase{"StrayContinuation", "\x80", BAD, 1, false, false},
                                           ReadCase{"ByteF8", "\xF8\x88\x80\x80\x80", BAD, 1, false, false},
                                           ReadCase{"ByteFF", "\xFF", BAD, 1, false, false},
                                           // The lead and the continuations that follow it, up to the first other byte.
                                           ReadCase{"CutShortByALetter", "\xE2\x82Z", BAD, 2, false, true},
                                           ReadCase{"CutShortByTheEnd", "\xF0\x9F", BAD, 2, false, true},
                                           ReadCase{"Overlong2", "\xC0\xAF", BAD, 2, false, true},
                                           ReadCase{"Overlong3", "\xE0\x80\xAF", BAD, 3, false, true},
                                           ReadCase{"Overlong4", "\xF0\x80\x80\xAF", BAD, 4, false, true},
                                           ReadCase{"Surrogate", "\xED\xA0\x80", BAD, 3, false, true},
                                           ReadCase{"PastTheLargest", "\xF4\x90\x80\x80", BAD, 4, false, true},
                                           ReadCase{"LeadF5", "\xF5\x80\x80\x80", BAD, 4, false, true}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The literal is split before b and c because both are hex digits, and a \x escape would otherwise
// swallow them.
TEST(Utf8BadBytes, EachByteOutsideAWellFormedCharacterIsOneReplacement) {
  // A cut-short character is two bad bytes; a surrogate three; the letters
  // around them are kept.
  const std::string text =
      "a\xE2\x82"
      "b\xED\xA0\x80"
      "c\xC3\xA9";
  std::u32string codes;
  for_each_utf8_code(text, [&codes](char32_t c) { codes += c; });
  // read_utf8 gives E2 82 a length of 2, but here each of those bytes yields its own U+FFFD.
  EXPECT_EQ(codes, U"a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFDc\u00E9");
  // Every bad byte grows to three, so the 10 input bytes become 20.
  EXPECT_EQ(utf8_replacing_bad_bytes(text),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "c\xC3\xA9");
  EXPECT_EQ(utf8_replacing_bad_bytes("plain \xE2\x82\xAC"), "plain \xE2\x82\xAC");
}

}  // namespace
}  // namespace orva
