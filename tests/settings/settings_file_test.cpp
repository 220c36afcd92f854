// Loading with checksum verification and saving with fresh checksums.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "settings_fixture.h"
#include "support/case_names.h"

namespace orva {
namespace {

using test::GameFolders;
using test::SettingsTest;

// Two sections as the engine writes them (checksums worked out by hand).
const std::string PLAYER = "[0xA53F8B94=Player]\nscore= 5 7\nname= \"x\\\"y\\\\z\"\nlevel=3\n";
const std::string OPTIONS = "[0xEEE7C085=Options]\nflags= 010\nmask= 0x000000FF\nneg= 4294967295\n";

TEST_F(SettingsTest, EditsProduceExactlyTheBytesOfTheFile) {
  EXPECT_EQ(settings_load(s, g.fs, "settings.cfg"), SETTINGS_NEW_TEXT);
  EXPECT_EQ(settings_add_section(s, "Player"), 1);
  EXPECT_EQ(settings_add_int(s, "score", 5, 0), 1);
  EXPECT_EQ(settings_add_int(s, "score", 7, 0), 1);
  EXPECT_EQ(settings_add_string(s, "name", "x\"y\\z"), 1);
  EXPECT_EQ(settings_put_text(s, "level", "3"), 1);
  EXPECT_EQ(settings_add_section(s, "Options"), 1);
  EXPECT_EQ(settings_add_int(s, "flags", 8, SETTINGS_FORMAT_OCTAL), 1);
  EXPECT_EQ(settings_add_int(s, "mask", 255, SETTINGS_FORMAT_HEX), 1);
  EXPECT_EQ(settings_add_int(s, "neg", 0xFFFFFFFF, 7), 1);
  EXPECT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
  EXPECT_EQ(saved(), PLAYER + OPTIONS);
  // Saving leaves the text in memory as it was: lengths and flags in place.
  EXPECT_EQ(s.at(1), PLAYER.size());
  EXPECT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
  EXPECT_EQ(saved(), PLAYER + OPTIONS);
}

// One edit of a settings text, for the tables below.
struct Edit {
  enum Op { Select, AddSection, PutText, AddInt, AddString, DeleteKey } op;
  const char* key;
  const char* text = "";  // PutText's and AddString's value
  uint32_t number = 0;    // AddInt's value (decimal)
};

int32_t apply(SettingsText& s, const Edit& e) {
  switch (e.op) {
    case Edit::Select: return settings_select(s, e.key);
    case Edit::AddSection: return settings_add_section(s, e.key);
    case Edit::PutText: return settings_put_text(s, e.key, e.text);
    case Edit::AddInt: return settings_add_int(s, e.key, e.number, 0);
    case Edit::AddString: return settings_add_string(s, e.key, e.text);
    case Edit::DeleteKey: return settings_delete_key(s, e.key);
  }
  return -1;
}

struct EditCase {
  const char* what;
  std::string file;  // the file before the edits; empty: none
  std::vector<Edit> edits;
  std::string saved;  // the whole file after them, checksums included
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class SettingsEditBytes : public SettingsTest, public ::testing::WithParamInterface<EditCase> {};

// A file written by any version of the engine comes out of the same edits
// with the same bytes. Items added to a key's line take the place of the
// last byte of its line breaks and end with one line feed; where a line has
// no line break at all (a file edited by hand), writing there would destroy
// its last byte, so the item and a line feed go after it instead, and a new
// line never joins such a line.
TEST_P(SettingsEditBytes, GiveExactlyTheseBytes) {
  const EditCase& c = GetParam();
  if (!c.file.empty()) write_file(c.file);
  settings_load(s, g.fs, "settings.cfg");
  for (const Edit& e : c.edits) ASSERT_EQ(apply(s, e), 1) << "edit of " << e.key;
  ASSERT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
  EXPECT_EQ(saved(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SettingsEditBytes,
    ::testing::Values(EditCase{"AddIntAfterAValueEndingInALineFeed",
                               "",
                               {{Edit::AddSection, "S"}, {Edit::PutText, "two", "x\n"}, {Edit::AddInt, "two", "", 5}},
                               "[0x337CED2F=S]\ntwo=x\n 5\n"},
                      EditCase{"AddStringAfterAValueEndingInALineFeed",
                               "",
                               {{Edit::AddSection, "S"}, {Edit::PutText, "two", "x\n"}, {Edit::AddString, "two", "y"}},
                               "[0xA26A0F39=S]\ntwo=x\n \"y\"\n"},
                      EditCase{"AddIntToALineEndingInCarriageReturnLineFeed",
                               "[0xBC49CC59=S]\nk=1\r\nn=2\n",
                               {{Edit::Select, "S"}, {Edit::AddInt, "k", "", 2}},
                               "[0x0585CB27=S]\nk=1\r 2\nn=2\n"},
                      EditCase{"AddIntToALineFollowedByBlankLines",
                               "[0xE451FCFF=S]\nk=1\n\n\nn=2\n",
                               {{Edit::Select, "S"}, {Edit::AddInt, "k", "", 3}},
                               "[0x205BF415=S]\nk=1\n\n 3\nn=2\n"},
                      EditCase{"AddIntToALineEndingInCarriageReturn",
                               "[0x1654C0F5=S]\nk=1\rn=2\n",
                               {{Edit::Select, "S"}, {Edit::AddInt, "k", "", 3}},
                               "[0x0D67FCFF=S]\nk=1 3\nn=2\n"},
                      EditCase{"AddIntTwiceOnANewKey",
                               "",
                               {{Edit::AddSection, "S"}, {Edit::AddInt, "k", "", 5}, {Edit::AddInt, "k", "", 7}},
                               "[0xC83FB4F5=S]\nk= 5 7\n"},
                      EditCase{"NamesAndScoresOnOneLineEach",
                               "",
                               {{Edit::AddSection, "HighScores"},
                                {Edit::AddString, "e0", "Ann"},
                                {Edit::AddInt, "e0", "", 300},
                                {Edit::AddString, "e1", "Bo"},
                                {Edit::AddInt, "e1", "", 250}},
                               "[0x86EF4EEA=HighScores]\ne0= \"Ann\" 300\ne1= \"Bo\" 250\n"},
                      EditCase{"PutTextAndDeleteKeyReplaceWholeLines",
                               "[0xB249CC4D=S]\na=1\r\nb=2\n",
                               {{Edit::Select, "S"}, {Edit::PutText, "a", "long"}, {Edit::DeleteKey, "b"}},
                               "[0x0C7A30F5=S]\na=long\n"},
                      EditCase{"ALoadedFileWithoutEditsSavesUnchanged",
                               "[0x83271A80=S]\nk= 5\r\n\r\nname= \"x\"\n[0xB1478EB9=T]\nt=1\n",
                               {},
                               "[0x83271A80=S]\nk= 5\r\n\r\nname= \"x\"\n[0xB1478EB9=T]\nt=1\n"},
                      EditCase{"AddIntToALastLineWithoutALineBreak",
                               "[0x00000000=S]\nk= 5",
                               {{Edit::Select, "S"}, {Edit::AddInt, "k", "", 7}},
                               "[0xC83FB4F5=S]\nk= 5 7\n"},
                      EditCase{"AddIntToALineThatRunsIntoTheNextHeader",
                               "[0x00000000=A]\nk= 5[0x00000000=B]",
                               {{Edit::Select, "A"}, {Edit::AddInt, "k", "", 7}},
                               "[0xC83FB4E3=A]\nk= 5 7\n[0x3D0042B8=B]"},
                      EditCase{"PutTextOfANewKeyAfterALastLineWithoutALineBreak",
                               "[0x00000000=S]\nk= 5",
                               {{Edit::Select, "S"}, {Edit::PutText, "n", "1"}},
                               "[0xBC70BB59=S]\nk= 5\nn=1\n"}),
    test::WhatName{});

// A name as long as the file system allows is saved like any other: a name
// that file_open accepts is one a save can write.
TEST_F(SettingsTest, ANameOfTheLongestLengthIsSavedAndLoadsBack) {
  for (size_t length : {250, 255}) {
    SCOPED_TRACE(length);
    const std::string name(length, 's');
    ASSERT_EQ(settings_load(s, g.fs, name), SETTINGS_NEW_TEXT);
    ASSERT_EQ(settings_add_section(s, "Player"), 1);
    ASSERT_EQ(settings_add_int(s, "score", 5, 0), 1);
    EXPECT_EQ(settings_save(s, g.fs, name), 1);
    EXPECT_EQ(settings_load(s, g.fs, name), SETTINGS_LOADED);
    EXPECT_EQ(settings_select(s, "Player"), 1);
  }
}

TEST_F(SettingsTest, LoadStatuses) {
  EXPECT_EQ(settings_load(s, g.fs, "missing.cfg"), SETTINGS_NEW_TEXT);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(s.capacity, SETTINGS_GROWTH);
  EXPECT_EQ(load_text("[0x000000"), SETTINGS_NEW_TEXT);  // 9 bytes
  EXPECT_EQ(load_text(PLAYER + OPTIONS), SETTINGS_LOADED);
  EXPECT_EQ(s.current_section, 0);
  EXPECT_EQ(settings_section_failed(s), 0);
  std::string damaged = PLAYER;
  damaged[damaged.find("level=3")] = 'L';
  EXPECT_EQ(load_text(damaged + OPTIONS), SETTINGS_SECTION_FAILED);
}

TEST_F(SettingsTest, ANewEmptyTextSavesAsAnEmptyFile) {
  EXPECT_EQ(settings_load(s, g.fs, "sub\\new.cfg"), SETTINGS_NEW_TEXT);
  EXPECT_EQ(settings_save(s, g.fs, "sub\\new.cfg"), 1);
  EXPECT_TRUE(GameFolders::exists(g.data("sub/new.cfg")));
  EXPECT_EQ(saved("sub/new.cfg"), "");
  settings_discard(s);
  EXPECT_EQ(settings_save(s, g.fs, "sub\\new.cfg"), 0);  // no text
}

TEST_F(SettingsTest, LoadLooksInTheDataFolderThenTheResourceFolder) {
  GameFolders::write(g.res("defaults.cfg"), OPTIONS);
  EXPECT_EQ(settings_load(s, g.fs, "DEFAULTS.CFG"), SETTINGS_LOADED);
  EXPECT_EQ(settings_select(s, "Options"), 1);
  write_file(PLAYER, "defaults.cfg");
  EXPECT_EQ(settings_load(s, g.fs, "defaults.cfg"), SETTINGS_LOADED);
  EXPECT_EQ(settings_select(s, "Options"), 0);
  EXPECT_EQ(settings_select(s, "Player"), 1);
}

TEST_F(SettingsTest, AHandEditedSectionIsFlaggedAloneAndGetsAFreshChecksumOnSave) {
  std::string file = PLAYER + OPTIONS;
  file[file.find("010")] = '1';
  EXPECT_EQ(load_text(file), SETTINGS_SECTION_FAILED);
  EXPECT_EQ(settings_select(s, "Player"), 1);
  EXPECT_EQ(settings_section_failed(s), 0);
  EXPECT_EQ(settings_select(s, "Options"), 1);
  EXPECT_EQ(settings_section_failed(s), 1);
  // The flag stays in memory; the saved file verifies again.
  EXPECT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
  EXPECT_EQ(settings_section_failed(s), 1);
  EXPECT_EQ(settings_load(s, g.fs, "settings.cfg"), SETTINGS_LOADED);
}

TEST_F(SettingsTest, ABracketInsideAValueStartsASectionOnTheNextLoad) {
  ASSERT_EQ(settings_load(s, g.fs, "settings.cfg"), SETTINGS_NEW_TEXT);
  settings_add_section(s, "A");
  settings_put_text(s, "k", "x[0123456789=y");
  settings_add_section(s, "B");
  settings_put_text(s, "j", "1");
  ASSERT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
  EXPECT_EQ(settings_load(s, g.fs, "settings.cfg"), SETTINGS_SECTION_FAILED);
  // A lost its tail to the new section: both fail their checksums, B does not.
  EXPECT_EQ(settings_select(s, "A"), 1);
  EXPECT_EQ(settings_section_failed(s), 1);
  std::vector<uint8_t> name(16);
  EXPECT_EQ(settings_next_section(s, name), -1);  // no ']' before B: the name is cut
  EXPECT_EQ(settings_section_failed(s), 1);
  EXPECT_EQ(settings_select(s, "B"), 1);
  EXPECT_EQ(settings_section_failed(s), 0);
}

TEST_F(SettingsTest, HandEditedFilesOfAnyShapeLoadInsideTheText) {
  const std::string cases[] = {
      "no section at all, just text\n",
      "  \r\n\t[0xZZZZZZZZ=Lead]\nk=1\n",  // blanks and a bad number
      "junk before[0x00000000=S]\nk=1\n",  // bytes before the first '['
      "[0xFFFFFFFFFFFFFFFF=Huge]\nk=99999999999999999999\n",
      "[0x12345678=NoBracket\nk=1\n",
      "[0x12345678=A]k=1[[[[[[[[[[[[[[",                       // sections too short for a header
      std::string("[0x12345678=Z]\nk=1\0[0x1=hidden]\n", 33),  // an embedded 0 byte
      "[0x12345678=CR]\r\rk=\"x\r\n\r\n[",
      std::string(64, '\xff') + "[" + std::string(40, '\x01'),
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const int32_t status = load_text(c);
    EXPECT_TRUE(status == SETTINGS_SECTION_FAILED || status == SETTINGS_LOADED ||
                status == SETTINGS_SHORT_OR_NO_MEMORY);
    ASSERT_TRUE(s.has_text());
    EXPECT_EQ(s.at(s.end()), 0);
    // Every walk stays inside: name every section, read every line.
    std::vector<uint8_t> buf(64);
    for (int guard = 0; guard < 100 && settings_next_section(s, buf) != 0; ++guard) {
    }
    settings_select(s, "CR");
    int32_t status_line = 0;
    for (int guard = 0; guard < 100; ++guard) {
      read_line(16, &status_line);
      if (s.current_section == NO_POSITION) break;
    }
    settings_add_section(s, "New");
    settings_add_int(s, "n", 1, 0);
    EXPECT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
    settings_load(s, g.fs, "settings.cfg");
    EXPECT_EQ(settings_select(s, "New"), 1);
    EXPECT_EQ(settings_section_failed(s), 0);
    EXPECT_EQ(settings_find_key(s, "n"), 1);
  }
}

TEST_F(SettingsTest, TextBeforeTheFirstSectionIsDroppedSoTheSectionsSurviveASave) {
  EXPECT_EQ(load_text("\r\n  " + PLAYER), SETTINGS_LOADED);
  EXPECT_EQ(settings_save(s, g.fs, "settings.cfg"), 1);
  EXPECT_EQ(saved(), PLAYER);
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldFile) {
  write_file(PLAYER);
  ASSERT_EQ(settings_load(s, g.fs, "settings.cfg"), SETTINGS_LOADED);
  settings_clear(s);
  ::chmod(g.data("").c_str(), 0555);
  const int32_t status = settings_save(s, g.fs, "settings.cfg");
  ::chmod(g.data("").c_str(), 0755);
  if (::geteuid() != 0) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(saved(), PLAYER);
  }
  // A name that would leave the data folder is refused.
  EXPECT_EQ(settings_save(s, g.fs, "..\\..\\escape.cfg"), 0);
  EXPECT_FALSE(GameFolders::exists(g.root + "/user/escape.cfg"));
}

}  // namespace
}  // namespace orva
