/*
 * Checks how a name and a flags code become a real path. Reading looks in the data folder before
 * the resource folder and ignores case, while saving resolves inside the data folder only.
 */
#include "files/file_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/bounded_read.h"
#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

class FileLookupTest : public ::testing::Test {
 protected:
  GameFolders g;
  FileSystem& fs = g.fs;
};

TEST_F(FileLookupTest, ReadingFindsTheDataCopyFirstWhateverTheCase) {
  GameFolders::write(g.res("MUSIC/Theme.MID"), "shipped");
  // Code 4 adds the MUSIC folder and the .mid extension, so "theme" finds "MUSIC/Theme.MID" and
  // the result carries the spelling on disk.
  EXPECT_EQ(*resolve_for_read(fs, "theme", 4), g.res("MUSIC/Theme.MID"));
  EXPECT_EQ(read_game_file(fs, "THEME", 4, 64).bytes, std::vector<uint8_t>({'s', 'h', 'i', 'p', 'p', 'e', 'd'}));
  GameFolders::write(g.data("music/theme.mid"), "mine");
  EXPECT_EQ(*resolve_for_read(fs, "Theme", 4), g.data("music/theme.mid"));
  FileStream f = open_for_read(fs, "Theme", 4);
  ASSERT_TRUE(f);
  char c = 0;
  EXPECT_EQ(std::fread(&c, 1, 1, f.get()), 1u);
  // 'm' begins "mine"; the shipped copy would give 's'.
  EXPECT_EQ(c, 'm');
}

TEST_F(FileLookupTest, FoldersAndMissingOrOutsideNamesAreNotReadable) {
  std::filesystem::create_directories(g.res("IMAGES"));
  GameFolders::write(g.root + "/secret", "s");
  EXPECT_FALSE(resolve_for_read(fs, "IMAGES", 0));
  EXPECT_FALSE(open_for_read(fs, "IMAGES", 0));
  EXPECT_FALSE(read_game_file(fs, "nothing", 0, 64).ok());
  EXPECT_FALSE(read_game_file(fs, "../secret", 0, 64).ok());
  EXPECT_FALSE(read_game_file(fs, std::string(2000, 'a'), 0, 64).ok());
  // find_in sees folders too.
  EXPECT_EQ(*find_in(fs, "images", 0, Base::Resource), g.res("IMAGES"));
}

TEST_F(FileLookupTest, SavingWritesIntoTheDataFolderOnly) {
  GameFolders::write(g.res("UI/panel.bmp"), "shipped");
  // Code 1 turns "panel" into UI/panel.bmp. The data folder has no UI folder yet, so saving has to
  // create it.
  ASSERT_TRUE(save_data_file(fs, "panel", 1, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("new"), 3)));
  EXPECT_EQ(GameFolders::read(g.data("UI/panel.bmp")), "new");
  EXPECT_EQ(GameFolders::read(g.res("UI/panel.bmp")), "shipped");
  EXPECT_FALSE(save_data_file(fs, "../../escape", 0, {}));
  EXPECT_FALSE(GameFolders::exists(g.root + "/user/escape"));
  // The existing "UI" lends its spelling to "Ui", while "Other", which does not exist, keeps the
  // spelling given.
  EXPECT_EQ(*resolve_for_write(fs, "Ui\\Other", 0), g.data("UI/Other"));
}

}  // namespace
}  // namespace orva
