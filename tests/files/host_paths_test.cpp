/*
 * Checks how a relative name given by the game becomes a host path below a base folder. Each
 * fixture test gets a fresh temporary tree with mixed-case entries and one file beside the base,
 * and expects the base followed by the spelling stored on disk. Lookup wants an entry that exists,
 * while the writing and new-folder calls also accept names that do not exist yet. Lookup and
 * writing are held to the same boundary, through symbolic links too.
 */
#include "files/host_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

class HostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // res("") yields the resource folder with its trailing slash, so an expected path is plain
    // base + relative name.
    base = g.res("");
    GameFolders::write(g.res("Music/Theme.MID"), "m");
    GameFolders::write(g.res("IMAGES/piece.bmp"), "p");
    GameFolders::write(g.res("CommonUI/button.bmp"), "b");
    // This file really exists next to the base, so a refusal of ../outside/secret.txt cannot pass
    // merely because nothing is there.
    GameFolders::write(g.root + "/outside/secret.txt", "s");
  }
  GameFolders g;
  std::string base;
};

struct LookupCase {
  const char* relative;
  const char* found;  // relative to the base, nullptr: not found
};

TEST_F(HostPaths, FindsFilesWhateverTheLetterCaseOfEachComponent) {
  // A ".." is fine while the path stays inside, as in Music/../IMAGES. A leading "../CommonUI", in
  // any letter case, is found inside the base instead of above it. A shortened name (Musi) or a
  // file used as a folder (piece.bmp/x) finds nothing.
  const LookupCase cases[] = {
      {"Music/Theme.MID", "Music/Theme.MID"},
      {"MUSIC/theme.mid", "Music/Theme.MID"},
      {"music/THEME.Mid", "Music/Theme.MID"},
      {"IMAGES/PIECE.BMP", "IMAGES/piece.bmp"},
      {"images//./piece.bmp", "IMAGES/piece.bmp"},
      {"Music/../IMAGES/piece.bmp", "IMAGES/piece.bmp"},
      {"../COMMONUI/BUTTON.bmp", "CommonUI/button.bmp"},
      {"../commonui/button.bmp", "CommonUI/button.bmp"},
      {"Music/none.mid", nullptr},
      {"Musi/Theme.MID", nullptr},
      {"IMAGES/piece.bmp/x", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto found = find_existing(base, c.relative);
    if (c.found) {
      ASSERT_TRUE(found);
      EXPECT_EQ(*found, base + c.found);
    } else {
      EXPECT_FALSE(found);
    }
  }
}

TEST_F(HostPaths, PrefersTheExactNameThenTheSmallestOfSeveralCaseVariants) {
  GameFolders::write(g.res("dup/README"), "1");
  GameFolders::write(g.res("dup/ReadMe"), "2");
  GameFolders::write(g.res("dup/readme"), "3");
  EXPECT_EQ(*find_existing(base, "dup/ReadMe"), base + "dup/ReadMe");
  EXPECT_EQ(*find_existing(base, "dup/readme"), base + "dup/readme");
  // READme has no exact match, so byte order decides: capitals sort before small letters, which
  // puts README ahead of ReadMe and readme.
  EXPECT_EQ(*find_existing(base, "dup/READme"), base + "dup/README");
}

TEST_F(HostPaths, RefusesWhatWouldLieOutsideTheBase) {
  std::filesystem::create_symlink(g.root + "/outside", g.res("escape"));
  std::filesystem::create_symlink(g.root + "/outside/secret.txt", g.res("secret_link"));
  std::filesystem::create_symlink(g.root + "/nowhere", g.res("dangling"));
  const char* refused[] = {"../outside/secret.txt",
                           "Music/../../outside/secret.txt",
                           "../../etc/passwd",
                           "escape/secret.txt",
                           "ESCAPE/secret.txt",
                           "secret_link",
                           "..",
                           "../COMMONUIX/button.bmp"};
  for (const char* rel : refused) {
    SCOPED_TRACE(rel);
    EXPECT_FALSE(find_existing(base, rel));
    // Passing true lets the call create folders, so the refusal has to come before anything is
    // made on disk.
    EXPECT_FALSE(path_for_writing(base, rel, true));
  }
  // The link has an entry but no target: opening it for writing would create the file at the
  // target, outside the base.
  EXPECT_FALSE(path_for_writing(base, "dangling", true));
  EXPECT_FALSE(path_for_writing(base, "escape/new.txt", true));
  EXPECT_FALSE(GameFolders::exists(g.root + "/outside/new.txt"));
  EXPECT_FALSE(GameFolders::exists(g.root + "/nowhere"));
}

TEST_F(HostPaths, AllowsSymbolicLinksThatStayInside) {
  std::filesystem::create_symlink(g.res("IMAGES"), g.res("pictures"));
  // The result keeps the link's own stored name and does not switch to IMAGES, the folder it
  // points to.
  EXPECT_EQ(*find_existing(base, "Pictures/Piece.bmp"), base + "pictures/piece.bmp");
}

TEST_F(HostPaths, WritingReusesStoredCaseAndKeepsTheGivenCaseForNewComponents) {
  const auto path = path_for_writing(base, "music/NewDir/Sub/File.TXT", true);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, base + "Music/NewDir/Sub/File.TXT");
  EXPECT_TRUE(std::filesystem::is_directory(base + "Music/NewDir/Sub"));
  // Only the folders leading to the file are created; the file itself is left to whoever opens the
  // path.
  EXPECT_FALSE(GameFolders::exists(base + "Music/NewDir/Sub/File.TXT"));
}

TEST_F(HostPaths, WritingCreatesTheMissingBaseOnlyWhenAsked) {
  const std::string data = g.data("");
  EXPECT_EQ(*path_for_writing(data, "a/b.txt", false), data + "a/b.txt");
  EXPECT_FALSE(GameFolders::exists(data));
  EXPECT_EQ(*path_for_writing(data, "a/b.txt", true), data + "a/b.txt");
  EXPECT_TRUE(std::filesystem::is_directory(data + "a"));
}

TEST_F(HostPaths, NewFolderNeedsItsParent) {
  // An existing parent takes its stored case (Music), while the new last component keeps the case
  // it was given.
  EXPECT_EQ(*path_for_new_folder(base, "MUSIC/Saves"), base + "Music/Saves");
  EXPECT_FALSE(path_for_new_folder(base, "missing/Saves"));
  EXPECT_EQ(*path_for_new_folder(base, "music"), base + "Music");
}

TEST(NameEqualNocase, ComparesAsciiLettersWithoutCase) {
  EXPECT_TRUE(name_equal_nocase("Abc.BMP", "aBC.bmp"));
  EXPECT_FALSE(name_equal_nocase("abc", "abcd"));
  // '[' (0x5B) and '{' (0x7B) differ by 0x20, just as 'A' and 'a' do, so folding by that bit
  // without a letter check would match them. The bytes 0xC4 and 0xE4 below have the same distance
  // and must differ too.
  EXPECT_FALSE(name_equal_nocase("a[", "a{"));  // only letters fold
  EXPECT_FALSE(name_equal_nocase("\xC4", "\xE4"));
}

}  // namespace
}  // namespace orva
