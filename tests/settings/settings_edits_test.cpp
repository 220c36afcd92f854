// Selecting, reading and editing, with the cursor and current-section rules.
#include <gtest/gtest.h>

#include <cstring>

#include "files/bounded_read.h"
#include "settings_fixture.h"

namespace orva {
namespace {

using test::SettingsTest;

// A section header as it stands in memory: '[', length, flags, zeros, '=',
// the name, ']', line feed.
std::string header(const std::string& name, int32_t length, uint8_t flags = 0) {
  std::string h = "[";
  // The length counts the whole section, header included: 14 bytes plus the name plus the lines,
  // so an empty section "A" has 15.
  h.append(reinterpret_cast<const char*>(&length), 4);
  h += static_cast<char>(flags);
  // Length, flags and zeros take 10 bytes, as many as the "0x00000000" in the file texts loaded
  // below, so '=' stands at offset 11 of a header in both forms.
  h.append(5, '\0');
  return h + "=" + name + "]\n";
}

// Each test starts from an empty text, because loading a file that does not exist makes a new one.
// body_of reads the length stored in the header, so comparing its result also checks that an edit
// kept that length right.
class SettingsEdits : public SettingsTest {
 protected:
  void SetUp() override { ASSERT_EQ(settings_load(s, g.fs, "none"), SETTINGS_NEW_TEXT); }
  std::string body_of(const std::string& name) {
    const std::string t = text();
    // Finds the '=' of the header, 11 bytes after its '['. The section must exist, since the code
    // below goes on from this position.
    const size_t at = t.find("=" + name + "]\n");
    EXPECT_NE(at, std::string::npos);
    int32_t length;
    std::memcpy(&length, t.data() + at - 11 + 1, 4);
    return t.substr(at - 11 + 14 + name.size(), length - 14 - name.size());
  }
};

// Adding a name that exists returns 1 as well, but only makes that section current again: the text
// keeps one "A", at position 0.
TEST_F(SettingsEdits, AddSectionAppendsOnceThenOnlySelects) {
  EXPECT_EQ(settings_add_section(s, "A"), 1);
  EXPECT_EQ(text(), header("A", 15));
  EXPECT_EQ(settings_add_section(s, "B"), 1);
  EXPECT_EQ(settings_add_section(s, "A"), 1);
  EXPECT_EQ(s.current_section, 0);
  EXPECT_EQ(text(), header("A", 15) + header("B", 15));
}

// A second add to the same key appends its value to the line instead of replacing it. Reads then
// take one number at a time from the cursor, and a read at the line's end gives status 0 with a
// stored value of 0.
TEST_F(SettingsEdits, AddIntTwiceMakesOneLineThatReadsBack) {
  settings_add_section(s, "S");
  settings_add_int(s, "k", 5, 0);
  settings_add_int(s, "k", 7, 0);
  EXPECT_EQ(body_of("S"), "k= 5 7\n");
  EXPECT_EQ(settings_find_key(s, "k"), 1);
  SettingsNumber n = settings_read_int(s);
  EXPECT_EQ(n.status, 1);
  EXPECT_EQ(n.value, 5u);
  n = settings_read_int(s);
  EXPECT_EQ(n.value, 7u);
  EXPECT_EQ(settings_at_line_end(s), 1);
  n = settings_read_int(s);
  EXPECT_EQ(n.status, 0);
  EXPECT_TRUE(n.stored);
  EXPECT_EQ(n.value, 0u);
}

// Octal is written with a leading 0 and hex with 0x and eight digits, and the reader tells the
// base by these prefixes. Decimal is written unsigned. A minus sign is accepted on reading and
// wraps to 32 bits: -0x10 is -16, or 0xFFFFFFF0, and -017 is -15, or 0xFFFFFFF1.
TEST_F(SettingsEdits, NumberFormatsAndNegativeValues) {
  settings_add_section(s, "S");
  settings_add_int(s, "o", 8, SETTINGS_FORMAT_OCTAL);
  settings_add_int(s, "h", 255, SETTINGS_FORMAT_HEX);
  settings_add_int(s, "d", 0xFFFFFFFF, 0);
  settings_put_text(s, "m", "-0x10 -017");
  EXPECT_EQ(body_of("S"), "o= 010\nh= 0x000000FF\nd= 4294967295\nm=-0x10 -017\n");
  const struct {
    const char* key;
    std::vector<uint32_t> values;
  } cases[] = {{"o", {8}}, {"h", {255}}, {"d", {0xFFFFFFFF}}, {"m", {0xFFFFFFF0, 0xFFFFFFF1}}};
  for (const auto& c : cases) {
    ASSERT_EQ(settings_find_key(s, c.key), 1) << c.key;
    for (uint32_t v : c.values) EXPECT_EQ(settings_read_int(s).value, v) << c.key;
    EXPECT_EQ(settings_at_line_end(s), 1);
  }
}

TEST_F(SettingsEdits, StringsAreEscapedAndReadBack) {
  settings_add_section(s, "S");
  settings_add_string(s, "k", "x\"y\\z");
  EXPECT_EQ(body_of("S"), "k= \"x\\\"y\\\\z\"\n");
  ASSERT_EQ(settings_find_key(s, "k"), 1);
  std::vector<uint8_t> buf(32);
  // The status counts the bytes after unescaping: 5, although seven characters stand between the
  // quotes.
  EXPECT_EQ(settings_read_string(s, buf), 5);
  EXPECT_STREQ(reinterpret_cast<char*>(buf.data()), "x\"y\\z");
  EXPECT_EQ(settings_at_line_end(s), 1);

  // Too small a buffer: cut to capacity - 1 bytes, status -1.
  ASSERT_EQ(settings_find_key(s, "k"), 1);
  std::vector<uint8_t> small(3);
  EXPECT_EQ(settings_read_string(s, small), -1);
  EXPECT_STREQ(reinterpret_cast<char*>(small.data()), "x\"");
  // Not a string at the cursor: empty, 0.
  settings_put_text(s, "n", "12");
  ASSERT_EQ(settings_find_key(s, "n"), 1);
  EXPECT_EQ(settings_read_string(s, buf), 0);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(SettingsEdits, PutTextReplacesTheWholeLineAndLeavesTheCursorAfterIt) {
  // The header's length of 0 does not fit its lines, so the load reports a failed section. The
  // text is still usable, with S current and its length in memory put right.
  ASSERT_EQ(load_text("[0x00000000=S]\na=1\r\nb=2\n"), SETTINGS_SECTION_FAILED);
  EXPECT_EQ(settings_put_text(s, "a", "long value"), 1);
  // The carriage return of the old line goes with it; the new line ends in a line feed alone.
  EXPECT_EQ(body_of("S"), "a=long value\nb=2\n");
  EXPECT_EQ(s.cursor, static_cast<int32_t>(text().find("b=2")));
  // An empty value keeps the key with nothing after its '='; only settings_delete_key removes the
  // line.
  EXPECT_EQ(settings_put_text(s, "a", ""), 1);
  EXPECT_EQ(settings_put_text(s, "c", "3"), 1);
  EXPECT_EQ(body_of("S"), "a=\nb=2\nc=3\n");
  // A new key goes to the end of the section, here also the end of the text, where a 0 byte
  // stands.
  EXPECT_EQ(s.at(s.cursor), 0);
}

TEST_F(SettingsEdits, DeleteKeyAndDeleteSection) {
  settings_add_section(s, "A");
  settings_put_text(s, "x", "1");
  settings_put_text(s, "y", "2");
  settings_add_section(s, "B");
  settings_put_text(s, "z", "3");
  // Adding B made it the current section, so A must be selected before its keys can be deleted.
  settings_select(s, "A");
  EXPECT_EQ(settings_delete_key(s, "x"), 1);
  EXPECT_EQ(settings_delete_key(s, "x"), 0);
  EXPECT_EQ(body_of("A"), "y=2\n");
  settings_delete_section(s);
  // B moves down to position 0 and becomes current, so its key is found without a select.
  EXPECT_EQ(s.current_section, 0);
  EXPECT_EQ(text(), header("B", 15 + 4) + "z=3\n");
  EXPECT_EQ(settings_find_key(s, "z"), 1);
}

TEST_F(SettingsEdits, AMissingSectionMakesLaterCallsDoNothing) {
  settings_add_section(s, "A");
  settings_put_text(s, "k", "v");
  const std::string before = text();
  EXPECT_EQ(settings_select(s, "Missing"), 0);
  EXPECT_EQ(settings_find_key(s, "k"), 0);
  // 99 is no status these reads give, so the 0 below must come from the call.
  int32_t status = 99;
  read_line(16, &status);
  EXPECT_EQ(status, 0);
  settings_delete_section(s);
  EXPECT_EQ(settings_delete_key(s, "k"), 0);
  EXPECT_EQ(settings_put_text(s, "k", "w"), 0);
  EXPECT_EQ(settings_add_int(s, "k", 1, 0), 0);
  EXPECT_EQ(settings_section_failed(s), 0);
  EXPECT_EQ(text(), before);
  // add_section appends where the failed search stopped.
  EXPECT_EQ(settings_add_section(s, "Missing"), 1);
  EXPECT_EQ(text(), before + header("Missing", 21));
}

// The status is the name's length, or -1 when the name is cut. A cut name still counts as visited:
// after "Th" the next call finds no further section, empties the buffer and leaves none current.
TEST_F(SettingsEdits, NextSectionReportsTheFollowingNamesThenNothing) {
  settings_add_section(s, "First");
  settings_add_section(s, "Second");
  settings_add_section(s, "Third");
  settings_select(s, "First");
  std::vector<uint8_t> buf(16);
  EXPECT_EQ(settings_next_section(s, buf), 6);
  EXPECT_STREQ(reinterpret_cast<char*>(buf.data()), "Second");
  std::vector<uint8_t> small(3);
  EXPECT_EQ(settings_next_section(s, small), -1);
  EXPECT_STREQ(reinterpret_cast<char*>(small.data()), "Th");
  EXPECT_EQ(settings_next_section(s, buf), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(s.current_section, NO_POSITION);
  EXPECT_EQ(settings_next_section(s, buf), 0);
}

TEST_F(SettingsEdits, ReadLineWalksTheLinesOfTheSection) {
  ASSERT_EQ(load_text("[0x00000000=S]\n\nabcdefgh\r\nk=a\\\\b\\\"c\n\n[0x00000000=T]\nt=1\n"), SETTINGS_SECTION_FAILED);
  int32_t status = 0;
  // The empty first line is skipped. The rest of a cut line, "efgh", is dropped, so the next read
  // starts at the line of k.
  EXPECT_EQ(read_line(5, &status), "abcd");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(read_line(64, &status), "k=a\\b\"c");
  // Escapes are undone in whole lines too, and the 7 counts the bytes after that.
  EXPECT_EQ(status, 7);
  EXPECT_EQ(s.current_section, NO_POSITION);  // the section is exhausted
  EXPECT_EQ(read_line(64, &status), "");
  EXPECT_EQ(status, 0);

  // After find_key, the rest of the key's line: its value text.
  settings_select(s, "T");
  ASSERT_EQ(settings_find_key(s, "t"), 1);
  EXPECT_EQ(read_line(64, &status), "1");
  EXPECT_EQ(status, 1);
}

TEST_F(SettingsEdits, ReadLineOfASectionWithoutLinesWritesNothing) {
  settings_add_section(s, "Empty");
  int32_t status = 99;
  std::vector<uint8_t> buf(8, 0xEE);
  EXPECT_EQ(settings_read_line(s, buf), 0);
  // The fill byte is still there: unlike a failed string read, this call does not even store an
  // ending 0 byte.
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(s.current_section, NO_POSITION);
  (void)status;
}

// Clearing empties the text but keeps its memory, while discarding gives up the text itself.
// Without a text no section can be added, and the cursor counts as being at a line's end, so a
// loop that reads up to there stops.
TEST_F(SettingsEdits, ClearAndDiscard) {
  settings_add_section(s, "A");
  const int32_t capacity = s.capacity;
  settings_clear(s);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(s.capacity, capacity);
  EXPECT_EQ(s.current_section, NO_POSITION);
  settings_discard(s);
  EXPECT_FALSE(s.has_text());
  EXPECT_EQ(settings_add_section(s, "A"), 0);
  EXPECT_EQ(settings_at_line_end(s), 1);
}

TEST_F(SettingsEdits, LinesAddedToAHandEditedSectionNeverJoinTheLastLine) {
  // The file ends without a line break after its last line, and another
  // section's header has none after it.
  ASSERT_EQ(load_text("[0x00000000=A]\nk= 5[0x00000000=B]"), SETTINGS_SECTION_FAILED);
  settings_select(s, "A");
  EXPECT_EQ(settings_add_int(s, "k", 7, 0), 1);  // appended to k's line, not over its 5
  EXPECT_EQ(body_of("A"), "k= 5 7\n");
  settings_select(s, "B");
  EXPECT_EQ(settings_put_text(s, "n", "1"), 1);
  // The key is found only if it starts a line of its own, so a line feed must have been put after
  // B's header.
  EXPECT_EQ(settings_find_key(s, "n"), 1);
  EXPECT_EQ(settings_read_int(s).value, 1u);
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// The text never grows past what the loader reads: an edit that would take
// its file over the limit fails and changes nothing, so whatever saves loads
// again, whole.
TEST_F(SettingsEdits, EditsStopAtTheSizeTheLoaderReads) {
  ASSERT_EQ(settings_add_section(s, "A"), 1);  // 15 bytes
  // The 15 bytes are A's header and the 3 are "k=" and the line feed, so the text comes to exactly
  // the limit.
  const std::string big(MAX_SETTINGS_FILE_BYTES - 15 - 3, 'v');
  ASSERT_EQ(settings_put_text(s, "k", big), 1);  // "k=" + big + "\n": the file is at the limit
  ASSERT_EQ(static_cast<size_t>(s.end()), MAX_SETTINGS_FILE_BYTES);
  const std::string at_limit = text();

  EXPECT_EQ(settings_add_int(s, "n", 1, 0), 0);
  // One byte more than the line being replaced is already too much.
  EXPECT_EQ(settings_put_text(s, "k", big + "w"), 0);
  EXPECT_EQ(settings_add_section(s, "B"), 0);
  EXPECT_EQ(settings_add_string(s, "k", "more"), 0);
  // Compared as a bool, since a failing EXPECT_EQ would print both huge texts.
  EXPECT_TRUE(text() == at_limit);

  ASSERT_EQ(settings_save(s, g.fs, "big.cfg"), 1);
  ASSERT_EQ(settings_load(s, g.fs, "big.cfg"), SETTINGS_LOADED);
  EXPECT_TRUE(text() == at_limit);
  settings_select(s, "A");
  EXPECT_EQ(settings_put_text(s, "k", "short"), 1);  // shrinking is always allowed
}

}  // namespace
}  // namespace orva
