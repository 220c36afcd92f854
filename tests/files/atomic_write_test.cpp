#include "files/atomic_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "files/temporary_files.h"
#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::set<std::string> entries_of(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A process id that no process has: a child that has ended and been reaped.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A child process that lives until the guard ends it.
struct LivingProcess {
  pid_t pid = ::fork();
  LivingProcess() {
    if (pid == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~LivingProcess() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  GameFolders g;
  const std::string path = g.res("settings");
  GameFolders::write(path, "old contents that are longer");
  const std::string fresh = std::string("new\0bytes", 9);
  ASSERT_TRUE(write_file_atomically(path, bytes_of(fresh)));
  EXPECT_EQ(GameFolders::read(path), fresh);
  ASSERT_TRUE(write_file_atomically(path, bytes_of("")));
  EXPECT_EQ(GameFolders::read(path), "");
  EXPECT_EQ(entries_of(g.res("")), std::set<std::string>{"settings"});
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  GameFolders g;
  const std::string path = g.res("keep");
  GameFolders::write(path, "precious");
  // The target is a folder: the rename fails, the temporary is removed.
  std::filesystem::create_directories(g.res("folder"));
  const WriteResult on_folder = write_file_atomically(g.res("folder"), bytes_of("x"));
  EXPECT_FALSE(on_folder);
  EXPECT_EQ(on_folder.reason(), std::strerror(EISDIR));
  // The folder cannot take new files: nothing changes.
  ::chmod(g.res("").c_str(), 0555);
  const bool wrote = static_cast<bool>(write_file_atomically(path, bytes_of("lost?")));
  ::chmod(g.res("").c_str(), 0755);
  if (::geteuid() != 0) {
    EXPECT_FALSE(wrote);
  }
  if (!wrote) {
    EXPECT_EQ(GameFolders::read(path), "precious");
  }
  const WriteResult no_folder = write_file_atomically(g.res("missing/x"), bytes_of("x"));
  EXPECT_EQ(no_folder.error, ENOENT);
  EXPECT_EQ(entries_of(g.res("")), (std::set<std::string>{"folder", "keep"}));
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

// The temporary name does not grow with the file's name: a name of the
// longest length a folder entry may have is saved like any other.
TEST(AtomicWrite, NamesUpToTheFileSystemsLimitAreSaved) {
  GameFolders g;
  for (size_t length : {250, 255}) {
    const std::string path = g.res(std::string(length, 'n'));
    EXPECT_TRUE(write_file_atomically(path, bytes_of("long"))) << length;
    EXPECT_EQ(GameFolders::read(path), "long");
  }
}

// A name with a second hard link elsewhere gets the new bytes; the other name
// keeps the file as it was.
TEST(AtomicWrite, AHardLinkedNameIsReplacedAndTheOtherNameKeepsItsFile) {
  GameFolders g;
  const std::string outside = g.root + "/outside.txt";
  GameFolders::write(outside, "not the game's");
  ASSERT_EQ(::link(outside.c_str(), g.res("linked").c_str()), 0);
  ASSERT_TRUE(write_file_atomically(g.res("linked"), bytes_of("saved")));
  EXPECT_EQ(GameFolders::read(g.res("linked")), "saved");
  EXPECT_EQ(GameFolders::read(outside), "not the game's");
}

TEST(TemporaryFiles, NamesAreShortHiddenAndTellTheirOwner) {
  const std::string a = next_temporary_name();
  const std::string b = next_temporary_name();
  EXPECT_NE(a, b);
  EXPECT_EQ(a[0], '.');
  EXPECT_LT(a.size(), 64u);
  EXPECT_EQ(temporary_name_owner(a), ::getpid());
  for (const char* other :
       {"settings.cfg", ".orva-save-", ".orva-save-12", ".orva-save-12-", ".orva-save-x-1", ".orva-save-12-1x",
        "a.orva-save-12-1", ".orva-save-0-1", ".orva-save--1-1", "settings.cfg.tmp12.1"}) {
    EXPECT_FALSE(temporary_name_owner(other)) << other;
  }
}

// Each save removes what killed saves left in its folder, and nothing else:
// not another process's save in progress (its process runs, or it holds the
// lock), not links, folders or files of another name.
TEST(TemporaryFiles, ASaveSweepsLeftoversOfEndedWritersOnly) {
  GameFolders g;
  const std::string folder = g.res("");
  const pid_t ended = ended_process();
  LivingProcess living;
  ASSERT_GT(living.pid, 0);
  auto temp = [](pid_t pid, int n) { return ".orva-save-" + std::to_string(pid) + "-" + std::to_string(n); };

  const std::set<std::string> stale = {temp(ended, 1), temp(ended, 2)};
  for (const std::string& name : stale) GameFolders::write(folder + name, std::string(4096, 'x'));
  std::set<std::string> kept = {
      temp(living.pid, 1),  // a save in progress in a running process
      temp(ended, 3),       // locked: its writer lives (in another pid namespace, say)
      temp(ended, 4),
      temp(ended, 5),                                 // a hard link and a symbolic link
      temp(ended, 6),                                 // a folder
      "save.cfg.tmp" + std::to_string(ended) + ".1",  // a name that is not ours
      "outside",
  };
  GameFolders::write(folder + temp(living.pid, 1), "live");
  GameFolders::write(folder + temp(ended, 3), "locked");
  const int locked = ::open((folder + temp(ended, 3)).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);
  GameFolders::write(folder + "outside", "linked");
  ASSERT_EQ(::link((folder + "outside").c_str(), (folder + temp(ended, 4)).c_str()), 0);
  ASSERT_EQ(::symlink("outside", (folder + temp(ended, 5)).c_str()), 0);
  std::filesystem::create_directory(folder + temp(ended, 6));
  GameFolders::write(folder + "save.cfg.tmp" + std::to_string(ended) + ".1", "someone's");

  ASSERT_TRUE(write_file_atomically(folder + "save.cfg", bytes_of("new")));
  ::close(locked);
  kept.insert("save.cfg");
  EXPECT_EQ(entries_of(folder), kept);
  EXPECT_EQ(GameFolders::read(folder + "outside"), "linked");
  // Once its lock is gone, the last leftover goes with the next save.
  ASSERT_TRUE(write_file_atomically(folder + "save.cfg", bytes_of("again")));
  kept.erase(temp(ended, 3));
  EXPECT_EQ(entries_of(folder), kept);
}

// The game's own files are never taken for leftovers, however their names
// look: the names an older naming once gave temporary files (NAME.tmpN.M),
// even with N a process that has ended or could never run, survive every
// save in their folder.
TEST(TemporaryFiles, ASaveLeavesTheGamesOwnTmpNamedFilesAlone) {
  GameFolders g;
  const std::string folder = g.res("");
  const pid_t ended = ended_process();
  const std::set<std::string> games_own = {
      "notes.tmp20240105.1",
      "autosave.tmp4194305.2",
      "save.cfg.tmp" + std::to_string(ended) + ".1",
      ".orva-save",
  };
  for (const std::string& name : games_own) GameFolders::write(folder + name, "the game's");

  ASSERT_TRUE(write_file_atomically(folder + "save.cfg", bytes_of("new")));
  ASSERT_TRUE(write_file_atomically(folder + "save.cfg", bytes_of("again")));
  std::set<std::string> expected = games_own;
  expected.insert("save.cfg");
  EXPECT_EQ(entries_of(folder), expected);
  for (const std::string& name : games_own) EXPECT_EQ(GameFolders::read(folder + name), "the game's") << name;
}

// Saves killed part-way (SIGKILL, as a forced end of the process would) leave
// the old or the new file whole, and the next save leaves nothing else.
TEST(TemporaryFiles, SavesKilledPartWayLeaveAWholeFileAndNoLeftovers) {
  GameFolders g;
  const std::string path = g.res("save.cfg");
  const std::string first(256 * 1024, 'a'), second(256 * 1024, 'b');
  ASSERT_TRUE(write_file_atomically(path, bytes_of(first)));
  for (int kill_after_us : {0, 300, 1000, 2000, 3000, 5000, 8000, 12000}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) write_file_atomically(path, bytes_of(second));
    }
    ::usleep(static_cast<useconds_t>(kill_after_us));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = GameFolders::read(path);
    EXPECT_TRUE(now == first || now == second) << "cut short after " << kill_after_us << " us";
  }
  ASSERT_TRUE(write_file_atomically(path, bytes_of("last")));
  EXPECT_EQ(entries_of(g.res("")), std::set<std::string>{"save.cfg"});
  EXPECT_EQ(GameFolders::read(path), "last");
}

}  // namespace
}  // namespace orva
