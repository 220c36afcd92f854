// The primitives under the settings services: checksums, numbers, and the
// insertions and deletions that move the current section and the cursor.
#include "services/settings_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orva {
namespace {

SettingsText text_of(const std::string& bytes, int32_t capacity = 0) {
  SettingsText s;
  s.capacity = std::max<int32_t>(capacity, static_cast<int32_t>(bytes.size()) + 1);
  s.text.reset(new uint8_t[static_cast<size_t>(s.capacity)]);
  std::memcpy(s.text.get(), bytes.data(), bytes.size());
  s.text[bytes.size()] = 0;
  s.used = static_cast<int32_t>(bytes.size()) + 1;
  return s;
}

std::string bytes_of(const SettingsText& s) {
  return std::string(reinterpret_cast<const char*>(s.text.get()), s.end());
}

TEST(SettingsChecksum, KnownValues) {
  const struct {
    std::string bytes;
    uint32_t sum;
  } cases[] = {
      {"", 0},
      {"abc", 0x00616263},                   // the tail value alone
      {"abcd", 0x64636261},                  // one little-endian word
      {"\x80", 0xFFFFFF80},                  // a high tail byte sets the upper bits
      {"abcde\xff", 0x64636260},             // word plus a sign-extended tail
      {std::string(8, '\xff'), 0xFFFFFFFE},  // sums wrap
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        settings_checksum(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<uint32_t>(c.bytes.size())),
        c.sum)
        << c.bytes;
  }
}

TEST(SettingsParseNumber, BasesWrapAndStops) {
  const struct {
    const char* text;
    bool read;
    uint32_t value;
    int32_t end;
  } cases[] = {
      {"123x", true, 123, 3},
      {"0x1F ", true, 31, 4},
      {"0XfF", true, 255, 4},
      {"0x", true, 0, 2},
      {"0xg", true, 0, 2},
      {"017", true, 15, 3},
      {"08", true, 0, 1},
      {"0", true, 0, 1},
      {"abc", false, 0, 0},
      {"-5", false, 0, 0},
      {"", false, 0, 0},
      {"4294967297", true, 1, 10},
      {"0x1234567890", true, 0x34567890, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsText s = text_of(c.text);
    int32_t pos = 0;
    uint32_t value = 99;
    EXPECT_EQ(parse_number(s, pos, value), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(pos, c.end);
  }
}

TEST(SettingsTextEdits, InsertMovesOnlyPositionsStrictlyAfterIt) {
  const struct {
    int32_t at, n, section, cursor, section_after, cursor_after;
  } cases[] = {
      {2, 3, 1, 5, 1, 8},  // before the section: unchanged; cursor after: moved
      {5, 3, 5, 6, 5, 9},  // at the section: unchanged
      {0, 2, 1, -1, 3, -1},
  };
  for (const auto& c : cases) {
    SettingsText s = text_of("0123456789");
    s.current_section = c.section;
    s.cursor = c.cursor;
    ASSERT_TRUE(text_insert(s, c.at, c.n));
    EXPECT_EQ(s.current_section, c.section_after);
    EXPECT_EQ(s.cursor, c.cursor_after);
    EXPECT_EQ(s.used, 11 + c.n);
    EXPECT_EQ(bytes_of(s).substr(c.at + c.n), std::string("0123456789").substr(c.at));
  }
}

TEST(SettingsTextEdits, InsertGrowsByTheInsertionPlusGrowthOnlyWhenNeeded) {
  SettingsText s = text_of("abc", 10);
  ASSERT_TRUE(text_insert(s, 1, 6));  // 4 + 6 = 10 fits
  EXPECT_EQ(s.capacity, 10);
  ASSERT_TRUE(text_insert(s, 0, 5));
  EXPECT_EQ(s.capacity, 10 + 5 + SETTINGS_GROWTH);
  EXPECT_EQ(bytes_of(s).substr(5 + 1 + 6), "bc");
  EXPECT_FALSE(text_insert(s, s.end() + 1, 1));  // outside the text
  EXPECT_FALSE(text_insert(s, 0, INT32_MAX));    // cannot grow that far: nothing changes
  EXPECT_EQ(s.used, 15);
}

TEST(SettingsTextEdits, DeleteMovesPositionsAtOrAfterTheRunAndNeverPastTheEnd) {
  const struct {
    int32_t at, n, section, cursor, section_after, cursor_after;
    const char* left;
  } cases[] = {
      {2, 3, 1, 5, 1, 2, "0156789"},
      {2, 3, 6, 4, 3, 4, "0156789"},    // a cursor inside the run stays put
      {7, 100, 0, 9, 0, 7, "0123456"},  // cut at the end; the cursor falls back to the 0 byte
      {0, 10, 9, 3, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SettingsText s = text_of("0123456789");
    s.current_section = c.section;
    s.cursor = c.cursor;
    text_delete(s, c.at, c.n);
    EXPECT_EQ(bytes_of(s), c.left);
    EXPECT_EQ(s.at(s.end()), 0);
    EXPECT_EQ(s.current_section, c.section_after);
    EXPECT_EQ(s.cursor, c.cursor_after);
  }
}

}  // namespace
}  // namespace orva
