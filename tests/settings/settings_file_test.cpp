// Loading with checksum verification and saving with fresh checksums.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "settings_fixture.h"

namespace orva {
namespace {

using test::GameFolders;
using test::SettingsTest;

// Two sections as the engine writes them (checksums worked out by hand).
const std::string PLAYER =
    "[0xA53F8B94=Player]\nscore= 5 7\nname= \"x\\\"y\\\\z\"\nlevel=3\n";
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
      "  \r\n\t[0xZZZZZZZZ=Lead]\nk=1\n",                 // blanks and a bad number
      "junk before[0x00000000=S]\nk=1\n",                 // bytes before the first '['
      "[0xFFFFFFFFFFFFFFFF=Huge]\nk=99999999999999999999\n",
      "[0x12345678=NoBracket\nk=1\n",
      "[0x12345678=A]k=1[[[[[[[[[[[[[[",                  // sections too short for a header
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
    for (int guard = 0; guard < 100 && settings_next_section(s, buf) != 0; ++guard) {}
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
