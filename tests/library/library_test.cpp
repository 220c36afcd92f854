// The game library in memory and on disk: which paths are games, scanning,
// finding games again after they moved, the file's round trip and a damaged
// file kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/game_library.h"
#include "library/game_probe.h"
#include "library/library_edits.h"
#include "vm/image_loader.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Calls the library's functions directly on folders below a temporary root. The games are bare
// image headers told apart by their stack size, because a scan knows a moved game by its image:
// two games of one size in a test could be taken for each other. Some tests fill a Library with
// add_games() or scan_folder(), rename folders and check where the entries then point. The last
// ones pass hand-written files through load_library() and look at both the result and what is left
// on disk.
std::string valid_image(uint32_t stack = 4096) {
  const std::vector<uint8_t> bytes = header_only_image(0, stack);
  return std::string(bytes.begin(), bytes.end());
}

// Each test has a folder of its own, removed after it. write() and read() work on raw bytes, so
// the files compared are exactly those on disk.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "orva-library-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  void write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A game folder whose image differs from every other game's by its stack size.
  void game(const std::string& relative, uint32_t stack) const { write(relative + "/main.zb", valid_image(stack)); }

  fs::path root_;
};

TEST_F(LibraryTest, AGameIsAFolderOrBundleWhoseImageHasAValidHeader) {
  game("Plain", 1);
  write("Named.app/Contents/Resources/main.zb", valid_image(2));
  write("Named.app/Contents/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ZRKGameName</key><string>The Named "
        "Game</string></dict></plist>");
  // The image's file name is matched in any case, so a game copied with its names in capitals is
  // still a game.
  write("Upper/MAIN.ZB", valid_image(3));
  // Differs from valid_image() by the last two arguments given here, which make it an image that
  // the probe turns down.
  std::vector<uint8_t> too_new = header_only_image(0, 4, 6, 0);
  write("TooNew/main.zb", std::string(too_new.begin(), too_new.end()));
  write("NotImage/main.zb", "this is a text file called main.zb, not an image");
  // Ends after four bytes, before a whole header could be read.
  write("Short/main.zb", "ZUBO");
  write("Empty/readme.txt", "no image");
  // A valid image, but neither called main.zb nor inside a game's folder, so the header alone does
  // not make a game.
  write("Loose.zb", valid_image(5));

  // The folder, the folder with a slash and the image inside it all lead to one path. Adding
  // relies on this to see that a game is already listed.
  const struct {
    std::string given;
    std::string path;  // empty: not a game
    std::string name;
  } cases[] = {
      {path("Plain"), path("Plain"), "Plain"},
      {path("Plain/main.zb"), path("Plain"), "Plain"},
      {path("Plain/"), path("Plain"), "Plain"},
      {path("Named.app"), path("Named.app"), "The Named Game"},
      {path("Named.app/Contents/Resources/main.zb"), path("Named.app"), "The Named Game"},
      {path("Upper"), path("Upper"), "Upper"},
      {path("TooNew"), "", ""},
      {path("NotImage"), "", ""},
      {path("Short"), "", ""},
      {path("Empty"), "", ""},
      {path("Loose.zb"), "", ""},
      {path("Missing"), "", ""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that a reason left by an earlier one cannot pass for this one's.
    std::string why;
    const auto probed = probe_game(c.given, &why);
    if (c.path.empty()) {
      EXPECT_FALSE(probed) << c.given;
      EXPECT_NE(why, "") << c.given;
      continue;
    }
    ASSERT_TRUE(probed) << c.given << ": " << why;
    EXPECT_EQ(probed->path, c.path);
    EXPECT_EQ(probed->name, c.name);
  }
}

TEST_F(LibraryTest, AddingKeepsOneEntryPerGameAndReportsWhatIsNotAGame) {
  game("One", 1);
  game("Two", 2);
  Library library;
  // The middle path names the image instead of its folder, and the last does not exist. It is
  // reported without stopping the other two from being added.
  AddOutcome first = add_games(library, {path("One"), path("Two/main.zb"), path("Nothing")});
  EXPECT_EQ(first.added, 2);
  ASSERT_EQ(first.refused.size(), 1u);
  EXPECT_NE(first.refused[0].find(path("Nothing")), std::string::npos) << first.refused[0];

  // Marks the entry, so that the check at the end can tell an entry that was kept from one made
  // anew with a play time of 0.
  library.games[0].play_seconds = 60;
  AddOutcome again = add_games(library, {path("One/")});
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.found_again, 1);
  ASSERT_EQ(library.games.size(), 2u);
  EXPECT_EQ(library.games[0].play_seconds, 60);
}

TEST_F(LibraryTest, AScanFindsGamesBelowAFolderButNotInsideAGame) {
  game("Games/Maker/First", 1);
  write("Games/Maker/Second.app/Contents/Resources/main.zb", valid_image(2));
  game("Games/Maker/First/Extras/Inner", 3);  // inside a game: its own files
  write("Games/Broken/main.zb", "not an image");
  // A valid game, passed over because a folder above it starts with a dot.
  game("Games/.hidden/Secret", 4);
  // Eight levels below the scanned folder (a to g, then TooDeep), which is more than a scan goes
  // down.
  game("Games/a/b/c/d/e/f/g/TooDeep", 5);

  Library library;
  const AddOutcome outcome = scan_folder(library, path("Games"));
  EXPECT_EQ(outcome.added, 2);
  ASSERT_EQ(library.games.size(), 2u);
  EXPECT_EQ(library.games[0].path, path("Games/Maker/First"));
  // The path below the scanned folder is kept beside the folder itself. With both, a whole
  // collection can be found again after it moved.
  EXPECT_EQ(library.games[0].relative, "Maker/First");
  EXPECT_EQ(library.games[0].scan_root, path("Games"));
  EXPECT_EQ(library.games[1].path, path("Games/Maker/Second.app"));
  // This bundle has no Info.plist, so its name is the folder's without ".app".
  EXPECT_EQ(library.games[1].name, "Second");

  // Scanning again adds nothing.
  EXPECT_EQ(scan_folder(library, path("Games")).added, 0);
  EXPECT_EQ(library.games.size(), 2u);
}

TEST_F(LibraryTest, AGameRenamedOnDiskIsGoneUntilFoundAgainWithItsHistory) {
  game("Games/Old Name", 1);
  game("Games/Other", 2);
  Library library;
  scan_folder(library, path("Games"));
  // Gives the entry a history, so the checks below can show that it is the same entry and not a
  // new one.
  record_play(library.games[0], 1700000000, 90);
  fs::rename(path("Games/Old Name"), path("Games/New Name"));
  // Whether a game is present is looked up on disk. The entry still holds the old path until the
  // rescan.
  EXPECT_FALSE(game_present(library.games[0]));
  EXPECT_TRUE(game_present(library.games[1]));

  // The rescan knows it by its image, so no second entry appears.
  const AddOutcome outcome = scan_folder(library, path("Games"));
  EXPECT_EQ(outcome.added, 0);
  ASSERT_EQ(library.games.size(), 2u);
  // The entry is updated in place: it keeps its index and its play time, while both of its paths
  // follow the folder.
  EXPECT_EQ(library.games[0].path, path("Games/New Name"));
  EXPECT_EQ(library.games[0].relative, "New Name");
  EXPECT_EQ(library.games[0].play_seconds, 90);
  EXPECT_EQ(library.games[0].last_played, 1700000000);
}

TEST_F(LibraryTest, AMovedCollectionIsFoundAgainFromOneLocatedGame) {
  game("Disk/Games/A/First", 1);
  game("Disk/Games/B/Second", 2);
  game("Elsewhere", 3);
  Library library;
  scan_folder(library, path("Disk/Games"));
  // Added singly, so this game has no scan folder and cannot be found through the others.
  add_games(library, {path("Elsewhere")});
  // The rename needs its target's parent folder to exist already.
  fs::create_directories(path("Mounted"));
  fs::rename(path("Disk"), path("Mounted/Disk"));
  fs::rename(path("Elsewhere"), path("Elsewhere2"));
  ASSERT_FALSE(game_present(library.games[0]));
  ASSERT_FALSE(game_present(library.games[1]));

  // Taking the known "A/First" off the end of the new path leaves Mounted/Disk/Games as the
  // collection's new folder. Putting "B/Second" after that finds the second game. An empty string
  // means success.
  EXPECT_EQ(locate_game(library, 0, path("Mounted/Disk/Games/A/First")), "");
  EXPECT_EQ(library.games[0].path, path("Mounted/Disk/Games/A/First"));
  EXPECT_EQ(library.games[1].path, path("Mounted/Disk/Games/B/Second"));
  EXPECT_EQ(library.games[1].scan_root, path("Mounted/Disk/Games"));
  EXPECT_FALSE(game_present(library.games[2])) << "a game of no scan stays where it was";

  // A path that is not a game, or a game already listed, is refused.
  EXPECT_NE(locate_game(library, 2, path("Mounted")), "");
  EXPECT_NE(locate_game(library, 2, path("Mounted/Disk/Games/B/Second")), "");
  // A refused location leaves the entry as it was.
  EXPECT_EQ(library.games[2].path, path("Elsewhere"));
}

TEST_F(LibraryTest, GamesAreFoundByPathThenNameThenNameInAnyCase) {
  Library library;
  for (const auto& [name, place] : {std::pair{"Quest", "a/Quest"},
                                    {"quest", "b/quest"},
                                    {"Rally", "c/Rally"},
                                    {"Twin", "d/Twin"},
                                    {"Twin", "e/Twin"}}) {
    LibraryGame& game = library.games.emplace_back();
    game.name = name;
    game.path = path(place);
  }
  // A later way of matching is tried only when the earlier ones find nothing: "Quest" gives just
  // the first game although "quest" would match in any case, while "RALLY" has to go to the last
  // step. Games with the same name are all returned, for the caller to choose from.
  const struct {
    std::string key;
    std::vector<size_t> found;
  } cases[] = {
      {"Quest", {0}}, {"quest", {1}},        {"RALLY", {2}},         {"Twin", {3, 4}},
      {"Nope", {}},   {path("e/Twin"), {4}}, {path("e/Twin/"), {4}}, {path("e/Other"), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_games(library, c.key), c.found) << c.key;
}

TEST_F(LibraryTest, TheFileKeepsEveryFieldWhateverTheNamesHold) {
  Library library;
  // Tabs part the fields of the file and newlines its entries, so both must be escaped in a name,
  // and so must the backslash that escapes them. The fingerprint has its top bit set, which
  // reading it as a signed number would get wrong.
  library.games = {{.name = "Tab\tNew\nline \\ back",
                    .path = path("x\ty"),
                    .scan_root = path(""),
                    .relative = "x\ty",
                    .fingerprint = 0xfedcba9876543210ull,
                    .last_played = 1700000000,
                    .play_seconds = 3600,
                    .favourite = true,
                    .in_applications_menu = true},
                   LibraryGame()};
  library.games[1].name = "Plain";
  library.games[1].path = "/games/Plain";
  // The folders data and orva do not exist yet, so saving has to make them.
  const std::string file = path("data/orva/library");
  ASSERT_EQ(save_library(file, library), "");
  const LibraryLoad load = load_library(file);
  EXPECT_EQ(load.notice, "");
  EXPECT_TRUE(load.writable);
  ASSERT_EQ(load.library.games.size(), 2u);
  // Compares whatever library_text() writes. The single fields are checked as well, because one
  // missing from that text would go unnoticed here.
  EXPECT_EQ(library_text(load.library), library_text(library));
  const LibraryGame& g = load.library.games[0];
  EXPECT_EQ(g.name, library.games[0].name);
  EXPECT_EQ(g.relative, "x\ty");
  EXPECT_EQ(g.fingerprint, 0xfedcba9876543210ull);
  EXPECT_TRUE(g.favourite && g.in_applications_menu);
  EXPECT_FALSE(load.library.games[1].favourite);

  // No file yet is an empty library, and no notice.
  const LibraryLoad none = load_library(path("nowhere/library"));
  EXPECT_TRUE(none.library.games.empty());
  EXPECT_EQ(none.notice, "");
}

TEST_F(LibraryTest, ADamagedFileIsKeptAsideUnchangedAndToldOnce) {
  // Eight fields parted by tabs. The empty third and fourth are those of a game that no scan
  // found.
  const std::string good_line = "Game\t/g\t\t\t0\t0\t0\t-\n";
  // Two of these hold a good line before or instead of a damaged one, yet no game may come out of
  // them: one bad line, or a missing newline at the end, condemns the whole file.
  const std::string damaged[] = {
      "",                                                    // empty
      "not a library at all\n",                              // no header
      "orva-library 1\n" + good_line + "Game\t/g\t\t\t0\n",  // a line with fields missing
      "orva-library 1\nGame\trelative/path\t\t\t0\t0\t0\t-\n",
      "orva-library 1\nGame\t/g\t\t\tzz\t0\t0\t-\n",
      "orva-library 1\nGame\t/g\t\t\t0\t0\t0\tq\n",
      "orva-library 1\nGa\\me\t/g\t\t\t0\t0\t0\t-\n",
      "orva-library 1\n" + good_line.substr(0, good_line.size() - 1),  // cut short
  };
  const std::string file = path("library");
  for (const std::string& bytes : damaged) {
    write("library", bytes);
    const LibraryLoad load = load_library(file);
    EXPECT_TRUE(load.library.games.empty()) << bytes;
    EXPECT_TRUE(load.writable) << bytes;
    EXPECT_NE(load.notice.find(file + ".damaged"), std::string::npos) << load.notice;
    EXPECT_EQ(read("library.damaged"), bytes);
    // The file is moved aside, not copied. The next load therefore finds no file, which counts as
    // an empty library without a notice.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(load_library(file).notice, "") << "told once";
    // Frees the name, or the next case's file would be kept as ".damaged.2".
    fs::remove(path("library.damaged"));
  }

  // A second damaged file never replaces the first one kept.
  write("library", "first");
  load_library(file);
  write("library", "second");
  EXPECT_NE(load_library(file).notice.find(file + ".damaged.2"), std::string::npos);
  EXPECT_EQ(read("library.damaged"), "first");
  EXPECT_EQ(read("library.damaged.2"), "second");
}

TEST_F(LibraryTest, ALaterVersionsFileIsReadButNeverWrittenOver) {
  // The second line has a ninth field, which in a later version's file means that the line is
  // skipped, not that the file is damaged.
  const std::string bytes = "orva-library 2\nGame\t/g\t\t\t0\t5\t6\t-\nGame\t/g\t\t\t0\t5\t6\t-\textra\n";
  write("library", bytes);
  const LibraryLoad load = load_library(path("library"));
  // Tells the caller not to save, since writing this version's form would lose what the later one
  // added.
  EXPECT_FALSE(load.writable);
  EXPECT_NE(load.notice.find("later version"), std::string::npos) << load.notice;
  ASSERT_EQ(load.library.games.size(), 1u);
  // The last number before the flags is the play time; the 5 before it is when the game was last
  // played.
  EXPECT_EQ(load.library.games[0].play_seconds, 6);
  EXPECT_EQ(read("library"), bytes);
}

}  // namespace
}  // namespace orva
