/*
 * Checks the table of open files kept in the FileSystem. Opening a name gives a slot number as
 * handle, and reading, writing, seeking, the end-of-file query and closing work through that
 * handle, while deleting and querying information go by name. The tests place different contents
 * in the data and resource folders, then look at which copy was reached and what is on disk
 * afterwards. Reading may fall back to the resource copy; updating, creating and deleting stay in
 * the data folder.
 */
#include "files/file_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

// Reads from the current position in pieces of up to 64 bytes until a read returns 0, which leaves
// the file at its end. A refused handle also reads 0 bytes and gives an empty string.
std::string read_all(FileSystem& fs, int32_t h) {
  std::string out;
  uint8_t buf[64];
  uint32_t n;
  while ((n = file_read(fs, h, buf, sizeof buf)) > 0) out.append(reinterpret_cast<char*>(buf), n);
  return out;
}

class FileTableTest : public ::testing::Test {
 protected:
  GameFolders g;
  FileSystem& fs = g.fs;
};

struct OpenCase {
  const char* label;
  bool in_data;
  bool in_resource;
  uint16_t mode;
  bool opens;
  const char* reads;  // what a read from the start finds
};

TEST_F(FileTableTest, OpenModesAndWhereEachLooks) {
  // The last two rows use modes other than the three named ones. They open an existing data file
  // without emptying it, and never the resource file.
  const OpenCase cases[] = {
      {"read prefers data", true, true, OPEN_READ, true, "data"},
      {"read falls back to resource", false, true, OPEN_READ, true, "resource"},
      {"read of nothing", false, false, OPEN_READ, false, ""},
      {"update of data file", true, true, OPEN_UPDATE, true, "data"},
      {"update never opens resource", false, true, OPEN_UPDATE, false, ""},
      {"create empties data file", true, true, OPEN_CREATE, true, ""},
      {"create makes a new file", false, true, OPEN_CREATE, true, ""},
      {"other mode reads data", true, true, 0x0001, true, "data"},
      {"other mode ignores resource", false, true, 0x8001, false, ""},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Both copies are removed before each row; otherwise a file made by an earlier row, such as
    // one opened with OPEN_CREATE, would be found by the next.
    std::filesystem::remove_all(g.data(""));
    std::filesystem::remove_all(g.res("f.txt"));
    if (c.in_data) GameFolders::write(g.data("f.txt"), "data");
    if (c.in_resource) GameFolders::write(g.res("f.txt"), "resource");
    const int32_t h = file_open(fs, "f.txt", c.mode, 0);
    // Slot 0 is a valid handle, so success means not negative rather than not zero.
    EXPECT_EQ(h >= 0, c.opens);
    if (h < 0) continue;
    EXPECT_EQ(read_all(fs, h), c.reads);
    file_close(fs, static_cast<uint32_t>(h));
    // Whatever the mode, the resource copy must keep its contents, and none may appear where the
    // row had none.
    EXPECT_EQ(GameFolders::read(g.res("f.txt")), c.in_resource ? "resource" : "");
  }
}

TEST_F(FileTableTest, DeletingTheDataCopyUncoversTheResourceCopy) {
  GameFolders::write(g.data("x"), "data");
  GameFolders::write(g.res("x"), "resource");
  int32_t h = file_open(fs, "x", OPEN_READ, 0);
  EXPECT_EQ(read_all(fs, h), "data");
  file_close(fs, h);
  // The name is matched without regard to case, so "X" deletes the data copy "x" and the next open
  // reaches the resource copy.
  file_delete(fs, "X", 0);
  h = file_open(fs, "x", OPEN_READ, 0);
  EXPECT_EQ(read_all(fs, h), "resource");
  file_close(fs, h);
  file_delete(fs, "x", 0);  // resource files are never deleted
  EXPECT_TRUE(GameFolders::exists(g.res("x")));
}

TEST_F(FileTableTest, CreateMakesTheMissingFoldersAndInfoReportsThem) {
  // Neither Saves nor Slot1 exists yet: opening with OPEN_CREATE makes the whole chain, taking
  // backslashes as separators.
  const int32_t h = file_open(fs, "Saves\\Slot1\\game", OPEN_CREATE, 0);
  ASSERT_GE(h, 0);
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(file_write(fs, h, bytes, 3), 3u);
  file_close(fs, h);
  EXPECT_EQ(GameFolders::read(g.data("Saves/Slot1/game")), "\x01\x02\x03");

  const FileInfo folder = file_info(fs, "saves", 0);
  EXPECT_EQ(folder.kind, FileKind::Folder);
  const FileInfo file = file_info(fs, "SAVES/slot1/GAME", 0);
  EXPECT_EQ(file.kind, FileKind::File);
  EXPECT_EQ(file.size, 3);
  struct stat st {};
  ASSERT_EQ(::stat(g.data("Saves/Slot1/game").c_str(), &st), 0);
  EXPECT_EQ(file.mtime, static_cast<uint32_t>(st.st_mtime));

  const FileInfo none = file_info(fs, "nothing", 0);
  EXPECT_EQ(none.kind, FileKind::None);
  // A size of -1 tells a missing file from an empty one, whose size is 0.
  EXPECT_EQ(none.size, -1);
  EXPECT_EQ(none.mtime, 0u);
}

TEST_F(FileTableTest, InfoLooksInTheDataFolderFirst) {
  GameFolders::write(g.data("IMAGES/p.bmp"), "12");
  GameFolders::write(g.res("IMAGES/p.bmp"), "12345");
  GameFolders::write(g.res("IMAGES/q.bmp"), "12345");
  // The copies differ in length, so the size shows which one was found: 2 for the data copy of p,
  // 5 for q, which only the resource folder has.
  EXPECT_EQ(file_info(fs, "p", 2).size, 2);
  EXPECT_EQ(file_info(fs, "Q", 2).size, 5);
}

TEST_F(FileTableTest, FileCountGrowsPastClosedSlotsAndShrinksFromTheTop) {
  GameFolders::write(g.res("a"), "a");
  EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), 0);
  EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), 1);
  EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), 2);
  file_close(fs, 0);
  // file_count is one more than the highest open slot, not the number of open files. Closing slot
  // 0 therefore leaves it at 3, and the next open takes slot 3 instead of filling the gap.
  EXPECT_EQ(fs.files.file_count, 3u);
  EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), 3);
  file_close(fs, 3);
  EXPECT_EQ(fs.files.file_count, 3u);
  file_close(fs, 2);
  EXPECT_EQ(fs.files.file_count, 2u);
  file_close(fs, 1);
  // Slot 0 was closed long before, so closing slot 1 lets the count drop past both, from 2 to 0.
  EXPECT_EQ(fs.files.file_count, 0u);
  // Closing again, or closing -1, does nothing.
  file_close(fs, 1);
  file_close(fs, 0xFFFFFFFF);
  EXPECT_EQ(fs.files.file_count, 0u);
  EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), 0);
}

TEST_F(FileTableTest, AFullTableRefusesFurtherOpens) {
  GameFolders::write(g.res("a"), "a");
  for (uint32_t i = 0; i < MAX_OPEN_FILES; ++i) EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), int32_t(i));
  EXPECT_EQ(file_open(fs, "a", OPEN_READ, 0), NO_FILE);
  // The refused open must leave the count as it was.
  EXPECT_EQ(fs.files.file_count, MAX_OPEN_FILES);
}

TEST_F(FileTableTest, ReadsUpToTheEndThenReportsEndOfFileUntilASeek) {
  GameFolders::write(g.res("forty"), std::string(40, 'x'));
  const int32_t h = file_open(fs, "forty", OPEN_READ, 0);
  std::vector<uint8_t> buf(100);
  EXPECT_EQ(file_eof(fs, h), 0);
  EXPECT_EQ(file_read(fs, h, buf.data(), 100), 40u);
  // End of file is reported once a read has run into it, and the seek below clears it again.
  EXPECT_EQ(file_eof(fs, h), 1);
  EXPECT_EQ(file_read(fs, h, buf.data(), 100), 0u);
  EXPECT_EQ(file_seek(fs, h, 0, 0), 0);
  EXPECT_EQ(file_eof(fs, h), 0);
  EXPECT_EQ(file_read(fs, h, buf.data(), 10), 10u);
  // Thirty bytes are still unread here, so the 0 is due to the null buffer.
  EXPECT_EQ(file_read(fs, h, nullptr, 10), 0u);
}

TEST_F(FileTableTest, SeekOffsetsAreUnsignedAndOriginsChecked) {
  GameFolders::write(g.res("ten"), "0123456789");
  const int32_t h = file_open(fs, "ten", OPEN_READ, 0);
  EXPECT_EQ(file_seek(fs, h, 0, 2), 10);  // size
  EXPECT_EQ(file_seek(fs, h, 8, 0), 8);
  // 0xFFFFFFFC from the current position asks for 8 + 4294967292 (reported
  // in 32 bits), far past the end: it does not step back to 4.
  EXPECT_EQ(file_seek(fs, h, 0xFFFFFFFCu, 1), int32_t(uint32_t(8 + 0xFFFFFFFCull)));
  // 8 + 4294967292 is 4294967300, which cut to 32 bits is 4, the same number a step back would
  // report. Only this read tells the two apart: at a real position 4 it would return one byte.
  uint8_t past = 0;
  EXPECT_EQ(file_read(fs, h, &past, 1), 0u);
  EXPECT_EQ(file_eof(fs, h), 1);
  EXPECT_EQ(file_seek(fs, h, 3, 0), 3);
  EXPECT_EQ(file_seek(fs, h, 2, 1), 5);
  // Origin 3 is refused and the position stays at 5, which the read of '5' confirms.
  EXPECT_EQ(file_seek(fs, h, 0, 3), -1);
  uint8_t c = 0;
  EXPECT_EQ(file_read(fs, h, &c, 1), 1u);
  EXPECT_EQ(c, '5');
}

TEST_F(FileTableTest, InvalidHandlesAreRefusedEverywhere) {
  uint8_t buf[4] = {};
  // No file is open in this test, so even 0, the first handle an open would give, has to be
  // refused.
  for (uint32_t h : {0u, 5u, 16u, 0xFFFFFFFFu}) {
    EXPECT_EQ(file_read(fs, h, buf, 4), 0u);
    EXPECT_EQ(file_write(fs, h, buf, 4), 0u);
    EXPECT_EQ(file_seek(fs, h, 0, 0), -1);
    EXPECT_EQ(file_eof(fs, h), -1);
  }
}

TEST_F(FileTableTest, SwitchingBetweenWritingAndReadingWithoutSeekIsSafe) {
  GameFolders::write(g.data("u"), "abcdef");
  const int32_t h = file_open(fs, "u", OPEN_UPDATE, 0);
  uint8_t two[2];
  EXPECT_EQ(file_read(fs, h, two, 2), 2u);
  // C streams need a seek or flush when changing between reading and writing, and this test makes
  // none itself. The read takes "ab", the write replaces "cd" with "XY", and the next read must
  // continue at "ef".
  EXPECT_EQ(file_write(fs, h, reinterpret_cast<const uint8_t*>("XY"), 2), 2u);
  EXPECT_EQ(file_read(fs, h, two, 2), 2u);
  EXPECT_EQ(std::memcmp(two, "ef", 2), 0);
  file_close(fs, h);
  EXPECT_EQ(GameFolders::read(g.data("u")), "abXYef");
}

// A file of the data folder with a second hard link elsewhere would carry
// the game's writes to that other name: the modes that write refuse it
// (and say so) without touching it; reading it and deleting the game's name
// leave the other name's file as it is.
TEST_F(FileTableTest, WritingModesRefuseAFileWithOtherHardLinks) {
  const std::string outside = g.root + "/outside.txt";
  GameFolders::write(outside, "not the game's");
  GameFolders::write(g.data("own.txt"), "");
  ASSERT_EQ(::link(outside.c_str(), g.data("linked.txt").c_str()), 0);
  for (uint16_t mode : {OPEN_UPDATE, OPEN_CREATE}) {
    SCOPED_TRACE(mode);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(file_open(fs, "LINKED.TXT", mode, 0), NO_FILE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "orva: cannot open " + g.data("linked.txt") +
                  ": the file has other hard links, which writing would change too\n");
    // With OPEN_CREATE this also shows that the refusal comes before the file is emptied.
    EXPECT_EQ(GameFolders::read(outside), "not the game's");
  }
  const int32_t h = file_open(fs, "linked.txt", OPEN_READ, 0);
  EXPECT_EQ(read_all(fs, h), "not the game's");
  file_close(fs, h);
  file_delete(fs, "linked.txt", 0);
  EXPECT_FALSE(GameFolders::exists(g.data("linked.txt")));
  EXPECT_EQ(GameFolders::read(outside), "not the game's");
  // A file of its own is written as before.
  EXPECT_GE(file_open(fs, "own.txt", OPEN_UPDATE, 0), 0);
}

TEST_F(FileTableTest, NamesLeavingTheDataFolderOpenNothingAndDeleteNothing) {
  GameFolders::write(g.root + "/user/Talvenor/Other/victim", "v");
  // The file exists where the names below point, so failing to open it is a refusal and not a
  // missing file.
  EXPECT_EQ(file_open(fs, "..\\Other\\victim", OPEN_READ, 0), NO_FILE);
  EXPECT_EQ(file_open(fs, "../Other/victim", OPEN_CREATE, 0), NO_FILE);
  EXPECT_EQ(file_open(fs, "../../../x", OPEN_CREATE, 0), NO_FILE);
  file_delete(fs, "../Other/victim", 0);
  EXPECT_EQ(GameFolders::read(g.root + "/user/Talvenor/Other/victim"), "v");
  EXPECT_EQ(file_info(fs, "../Other/victim", 0).kind, FileKind::None);
  EXPECT_EQ(fs.files.file_count, 0u);
}

}  // namespace
}  // namespace orva
