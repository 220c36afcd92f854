#include "files/folder_index.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "files/file_table.h"
#include "files/folder_operations.h"
#include "files/host_paths.h"
#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

// Lets the folder's change time fall behind the clock, so that the index
// read next is kept rather than read again at once.
void let_folder_settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

class FolderIndexTest : public ::testing::Test {
 protected:
  std::optional<std::string> in_data(std::string_view relative) {
    const auto found = find_existing(g.fs.folders.data_folder, relative);
    if (!found) return std::nullopt;
    return found->substr(g.fs.folders.data_folder.size());
  }
  GameFolders g;
};

// Another program changes the folder after its index was read: the moved
// change time makes the next lookup see the folder as it is.
TEST_F(FolderIndexTest, ChangesByAnotherProgramAreSeenOnceTheFolderTimeMoves) {
  GameFolders::write(g.data("Saves/Piece.sav"), "p");
  let_folder_settle();
  EXPECT_EQ(in_data("saves/PIECE.SAV"), "Saves/Piece.sav");

  GameFolders::write(g.data("Saves/SECOND.sav"), "s");
  EXPECT_EQ(in_data("saves/second.SAV"), "Saves/SECOND.sav");

  std::filesystem::remove(g.data("Saves/Piece.sav"));
  EXPECT_EQ(in_data("saves/piece.sav"), std::nullopt);

  std::filesystem::rename(g.data("Saves"), g.data("Old"));
  GameFolders::write(g.data("Saves/Third.sav"), "t");
  EXPECT_EQ(in_data("SAVES/THIRD.SAV"), "Saves/Third.sav");
  EXPECT_EQ(in_data("SAVES/SECOND.SAV"), std::nullopt);
}

// The game's own creations and removals are in the index at once, even
// within one tick of the file system's clock.
TEST_F(FolderIndexTest, TheGamesOwnChangesAreFoundAtOnce) {
  GameFolders::write(g.data("keep.txt"), "k");
  let_folder_settle();
  EXPECT_EQ(in_data("absent.dat"), std::nullopt);  // the data folder's index is read

  const int32_t handle = file_open(g.fs, "NewFile.dat", OPEN_CREATE, 0);
  ASSERT_GE(handle, 0);
  file_close(g.fs, static_cast<uint32_t>(handle));
  EXPECT_EQ(in_data("NEWFILE.DAT"), "NewFile.dat");
  file_delete(g.fs, "newfile.DAT", 0);
  EXPECT_EQ(in_data("NewFile.dat"), std::nullopt);

  ASSERT_EQ(folder_create(g.fs, "Saves"), 0);
  EXPECT_EQ(in_data("SAVES"), "Saves");
  folder_remove(g.fs, "saves");
  EXPECT_EQ(in_data("Saves"), std::nullopt);
}

// Of names differing only in case the byte-wise smallest is found; removing
// it leaves the next one.
TEST_F(FolderIndexTest, SmallestOfTheCaseVariantsWins) {
  GameFolders::write(g.data("abc"), "1");
  GameFolders::write(g.data("ABC"), "2");
  GameFolders::write(g.data("Abc"), "3");
  let_folder_settle();
  EXPECT_EQ(in_data("aBC"), "ABC");
  file_delete(g.fs, "ABC", 0);
  EXPECT_EQ(in_data("aBC"), "Abc");
  std::filesystem::remove(g.data("Abc"));
  EXPECT_EQ(in_data("aBC"), "abc");
}

}  // namespace
}  // namespace orva
