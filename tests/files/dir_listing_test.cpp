/*
 * Checks folder listing against files laid out in a data folder and a resource folder. Many cases
 * go through list(), which starts a listing, follows it to its end and copies the entries for
 * comparison with an expected vector. dir_find_next takes only the FileSystem, so the listing in
 * progress is carried there and not in a handle. The table at the end checks the wildcard matcher
 * by itself, without folders.
 */
#include "files/dir_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

// The defaulted comparison lets EXPECT_EQ compare whole vectors, so the order of the entries is
// checked along with their contents.
struct Listed {
  std::string name;
  EntrySource source;
  uint8_t attributes;
  bool operator==(const Listed&) const = default;
};

// The casts to int make the attributes print as a number; a uint8_t would be streamed as a
// character.
std::ostream& operator<<(std::ostream& os, const Listed& l) {
  return os << l.name << "/" << int(l.source) << "/" << int(l.attributes);
}

// A null from the first call and a null at the end both stop the loop, so a refused pattern and a
// folder without matches both give an empty vector. Entries are copied, so the result does not
// depend on how long the returned pointers stay valid.
std::vector<Listed> list(FileSystem& fs, std::string_view pattern, uint8_t flags) {
  std::vector<Listed> out;
  for (const DirEntry* e = dir_find_first(fs, pattern, flags); e; e = dir_find_next(fs)) {
    out.push_back({e->name, e->source, e->attributes});
  }
  return out;
}

constexpr EntrySource DATA = EntrySource::Data;
constexpr EntrySource RES = EntrySource::Resource;

class DirListingTest : public ::testing::Test {
 protected:
  GameFolders g;
  // Must stay below g: members are initialised in declaration order, and this reference binds to a
  // part of g.
  FileSystem& fs = g.fs;
};

TEST_F(DirListingTest, MergesDataBeforeResourceEachNameOnceWhateverItsCase) {
  GameFolders::write(g.data("Saves/one.sav"), "");
  GameFolders::write(g.data("Saves/Two.sav"), "");
  std::filesystem::create_directories(g.data("Saves/shared"));
  GameFolders::write(g.res("Saves/SHARED"), "");  // a file in the resource folder
  GameFolders::write(g.res("Saves/TWO.SAV"), "");
  GameFolders::write(g.res("Saves/three.sav"), "");
  GameFolders::write(g.res("Saves/.hidden"), "");
  // Within one folder the names come in byte order, so "Two.sav" precedes "one.sav" ('T' is 0x54,
  // 'o' is 0x6F). The data folder's "shared" hides the resource file "SHARED" although one is a
  // folder and the other a file, and the dot file is left out.
  EXPECT_EQ(list(fs, "saves/*", 0),
            (std::vector<Listed>{
                {"Two.sav", DATA, 0}, {"one.sav", DATA, 0}, {"shared", DATA, ATTR_DIRECTORY}, {"three.sav", RES, 0}}));
}

TEST_F(DirListingTest, FolderCodeAndStripRule) {
  GameFolders::write(g.res("IMAGES/a.bmp"), "");
  GameFolders::write(g.res("IMAGES/b.BMP"), "");
  GameFolders::write(g.res("IMAGES/c.jpg"), "");
  GameFolders::write(g.res("IMAGES/d.e.bmp"), "");
  std::filesystem::create_directories(g.res("IMAGES/sub"));
  // Flags 2: only pictures ending in .bmp (any case), without the extension.
  EXPECT_EQ(list(fs, "*", 2), (std::vector<Listed>{{"a", RES, 0}, {"b", RES, 0}, {"d.e", RES, 0}}));
  // Flags 0x82: every name, extensions kept.
  EXPECT_EQ(list(fs, "*", 0x82).size(), 5u);
  // 0x82 is 130, or -126 as a signed byte, so neither the .bmp filter nor the cutting applies,
  // while the low bits still lead into IMAGES. The five names are the four files and "sub".
  EXPECT_EQ(list(fs, "*", 0x82)[0].name, "a.bmp");
  // Flags 0x46: the .jpg picture extension, below the base folder itself.
  EXPECT_EQ(list(fs, "IMAGES/*", 0x46), (std::vector<Listed>{{"c", RES, 0}}));
  // Code 2 already starts inside IMAGES, so naming the folder again looks one level too deep; code
  // 6 above starts at the base and needs it named.
  EXPECT_TRUE(list(fs, "IMAGES\\*", 0x42).empty());  // IMAGES/IMAGES/*.jpg
  // Without an extension and with flags read as negative, nothing is cut.
  EXPECT_EQ(list(fs, "IMAGES/s*", 0x86), (std::vector<Listed>{{"sub", RES, ATTR_DIRECTORY}}));
  // Strip (flags 1..127) cuts at the last '.'; a name without one stays.
  GameFolders::write(g.res("x.y.z"), "");
  // 0x10 is 16, within 1..127 but with no folder code in its low bits: the base folder is listed
  // and "x.y.z" loses only ".z".
  EXPECT_EQ(list(fs, "x*", 0x10), (std::vector<Listed>{{"x.y", RES, 0}}));
  EXPECT_EQ(list(fs, "x*", 0x85), (std::vector<Listed>{{"x.y.z", RES, 0}}));
  EXPECT_EQ(list(fs, "x*", 0), (std::vector<Listed>{{"x.y.z", RES, 0}}));
  EXPECT_EQ(list(fs, "IMAGES/su?", 0x10), (std::vector<Listed>{{"sub", RES, ATTR_DIRECTORY}}));
}

TEST_F(DirListingTest, EmptyListingsAndTheEndOfAListing) {
  EXPECT_EQ(dir_find_first(fs, "*", 0), nullptr);  // data folder does not exist yet
  GameFolders::write(g.res("only"), "");
  ASSERT_NE(dir_find_first(fs, "*", 0), nullptr);
  EXPECT_EQ(dir_find_next(fs), nullptr);
  // Asking again after the end keeps giving null, and so does asking after the close below.
  EXPECT_EQ(dir_find_next(fs), nullptr);
  dir_find_close(fs);
  EXPECT_EQ(dir_find_next(fs), nullptr);
  EXPECT_EQ(dir_find_first(fs, "nomatch*", 0), nullptr);
}

TEST_F(DirListingTest, ListingIsASnapshot) {
  GameFolders::write(g.res("a"), "");
  GameFolders::write(g.res("b"), "");
  ASSERT_NE(dir_find_first(fs, "*", 0), nullptr);
  std::filesystem::remove(g.res("b"));
  GameFolders::write(g.res("c"), "");
  // The first call has already collected the names, so the removed "b" is still reported and the
  // later "c" is not.
  const DirEntry* e = dir_find_next(fs);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "b");
  EXPECT_EQ(dir_find_next(fs), nullptr);
}

TEST_F(DirListingTest, PatternsThatLeaveTheBaseListNothing) {
  GameFolders::write(g.root + "/user/Talvenor/Other/x", "");
  GameFolders::write(g.root + "/outside/y", "");
  std::filesystem::create_symlink(g.root + "/outside", g.res("link"));
  std::filesystem::create_symlink(g.root + "/outside/y", g.res("ylink"));
  GameFolders::write(g.res("z"), "");
  EXPECT_EQ(dir_find_first(fs, "../Other/*", 0), nullptr);
  EXPECT_EQ(dir_find_first(fs, "..\\..\\*", 0), nullptr);
  EXPECT_EQ(dir_find_first(fs, "link/*", 0), nullptr);
  // A link leading outside is not listed either.
  EXPECT_EQ(list(fs, "*", 0), (std::vector<Listed>{{"z", RES, 0}}));
}

// The one name starting with ".." that does list something: it stands for CommonUI inside each of
// the two folders, in whatever case. Flags 6 select the .bmp files and cut the extension.
TEST_F(DirListingTest, CommonUiAliasListsTheCommonUiFolder) {
  GameFolders::write(g.data("CommonUI/mine.bmp"), "");
  GameFolders::write(g.res("CommonUI/shipped.bmp"), "");
  EXPECT_EQ(list(fs, "../COMMONUI/*", 6), (std::vector<Listed>{{"mine", DATA, 0}, {"shipped", RES, 0}}));
}

TEST_F(DirListingTest, OverlongPatternPartIsRefused) {
  GameFolders::write(g.res("a"), "");
  // A run of stars matches any name, so length alone decides between these two calls: the limit
  // itself is still accepted, one more character is not.
  EXPECT_EQ(dir_find_first(fs, std::string(MAX_PATTERN_LENGTH, '*'), 0)->name, "a");
  EXPECT_EQ(dir_find_first(fs, std::string(MAX_PATTERN_LENGTH + 1, '*'), 0), nullptr);
}

struct WildcardCase {
  const char* name;
  const char* pattern;
  bool matches;
};

TEST(WildcardMatch, Table) {
  // Several rows need a star to try again after a false start. For "*sip*" in "mississippi", the
  // 's' at index 3 leads to "sis" and fails, and the match is found at index 6. "a*a*a*a" needs
  // four letters, so "aaa" fails.
  const WildcardCase cases[] = {
      {"Cat", "?at", true},
      {"hat", "?at", true},
      {"at", "?at", false},
      {"cats", "?at", false},
      {"aXbYc", "a*b*c", true},
      {"abc", "a*b*c", true},
      {"abcc", "a*c", true},
      {"abcd", "a*c", false},
      {"", "", true},
      {"a", "", false},
      {"", "*", true},
      {"", "**", true},
      {"", "?", false},
      {"ABC.BMP", "*.bmp", true},
      {"x.bmpx", "*.bmp", false},
      {"mississippi", "*sip*", true},
      {"mississippi", "m*iss*ppi", true},
      {"aaa", "a*a*a*a", false},
      {"abab", "*ab", true},
      {"a", "a**", true},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(wildcard_match(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace orva
