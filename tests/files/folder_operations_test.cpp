/*
 * Checks that folders are created and removed by name inside the data folder only. folder_create
 * returns 0 if the folder was made or already exists and -1 otherwise; the effect of folder_remove
 * is judged by looking at the disk.
 */
#include "files/folder_operations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/file_table.h"
#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

class FolderOperationsTest : public ::testing::Test {
 protected:
  GameFolders g;
  FileSystem& fs = g.fs;
};

TEST_F(FolderOperationsTest, CommonUiNameCreatesTheDataFoldersCommonUi) {
  // A shortened alias and even the empty name lead to the same CommonUI folder. From the second
  // name on it already exists, which must still give 0.
  for (const char* name : {"../commonui", "../COMMONUI", "../Com", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(folder_create(fs, name), 0);
    EXPECT_TRUE(std::filesystem::is_directory(g.data("CommonUI")));
  }
  EXPECT_FALSE(GameFolders::exists(g.root + "/user/Talvenor/CommonUI"));
}

TEST_F(FolderOperationsTest, CreatesOnlyTheLastComponent) {
  EXPECT_EQ(folder_create(fs, "Saves"), 0);  // the data folder itself comes into being
  EXPECT_TRUE(std::filesystem::is_directory(g.data("Saves")));
  EXPECT_EQ(folder_create(fs, "SAVES"), 0);  // exists already, whatever its case
  EXPECT_FALSE(GameFolders::exists(g.data("SAVES")));
  EXPECT_EQ(folder_create(fs, "saves\\slot"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(g.data("Saves/slot")));
  EXPECT_EQ(folder_create(fs, "missing/slot"), -1);
  GameFolders::write(g.data("afile"), "");
  // A file that already has the name is not a folder, so this fails.
  EXPECT_EQ(folder_create(fs, "afile"), -1);
}

TEST_F(FolderOperationsTest, RefusesFoldersOutsideTheDataFolder) {
  EXPECT_EQ(folder_create(fs, "../Other"), -1);
  EXPECT_EQ(folder_create(fs, "../../../../escape"), -1);
  EXPECT_FALSE(GameFolders::exists(g.root + "/user/Talvenor/Other"));
  // The folder exists and is empty, so only its place outside the data folder keeps it from being
  // removed.
  std::filesystem::create_directories(g.root + "/user/Talvenor/Other/empty");
  folder_remove(fs, "../Other/empty");
  EXPECT_TRUE(GameFolders::exists(g.root + "/user/Talvenor/Other/empty"));
}

TEST_F(FolderOperationsTest, RemovesOnlyEmptyDataFolders) {
  std::filesystem::create_directories(g.data("Empty"));
  GameFolders::write(g.data("Full/x"), "");
  // Empty as well, so it survives because it belongs to the resource folder.
  std::filesystem::create_directories(g.res("Shipped"));
  folder_remove(fs, "empty");
  folder_remove(fs, "Full");
  folder_remove(fs, "Shipped");
  EXPECT_FALSE(GameFolders::exists(g.data("Empty")));
  EXPECT_TRUE(GameFolders::exists(g.data("Full/x")));
  EXPECT_TRUE(GameFolders::exists(g.res("Shipped")));
}

}  // namespace
}  // namespace orva
