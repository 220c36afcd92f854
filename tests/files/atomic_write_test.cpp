#include "files/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  GameFolders g;
  const std::string path = g.res("settings");
  GameFolders::write(path, "old contents that are longer");
  const std::string fresh = std::string("new\0bytes", 9);
  ASSERT_TRUE(write_file_atomically(path, bytes_of(fresh)));
  EXPECT_EQ(GameFolders::read(path), fresh);
  ASSERT_TRUE(write_file_atomically(path, bytes_of("")));
  EXPECT_EQ(GameFolders::read(path), "");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(g.res(""))) entries += e.exists();
  EXPECT_EQ(entries, 1u);
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldFile) {
  GameFolders g;
  const std::string path = g.res("keep");
  GameFolders::write(path, "precious");
  // The target is a folder: the rename fails, the temporary is removed.
  std::filesystem::create_directories(g.res("folder"));
  EXPECT_FALSE(write_file_atomically(g.res("folder"), bytes_of("x")));
  // The folder cannot take new files: nothing changes.
  ::chmod(g.res("").c_str(), 0555);
  const bool wrote = write_file_atomically(path, bytes_of("lost?"));
  ::chmod(g.res("").c_str(), 0755);
  if (::geteuid() != 0) {
    EXPECT_FALSE(wrote);
  }
  if (!wrote) {
    EXPECT_EQ(GameFolders::read(path), "precious");
  }
  EXPECT_FALSE(write_file_atomically(g.res("missing/x"), bytes_of("x")));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(g.res(""))) entries += e.exists();
  EXPECT_EQ(entries, 2u);
}

TEST(AtomicWrite, NewFilesGetTheUsualPermissions) {
  GameFolders g;
  const mode_t old = ::umask(022);
  ASSERT_TRUE(write_file_atomically(g.res("new"), bytes_of("x")));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(g.res("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace orva
