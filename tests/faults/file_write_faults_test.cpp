// Writing through a file handle to a disk that fills up: file_write reports
// the bytes the file really received (they are on the disk, whatever the
// process does next), the first short write of a file is said once on
// standard error with the path, the reason and the counts, and closing the
// file adds nothing. The disk is full by a file-size limit, and by a small
// tmpfs where mounting is allowed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../files/game_folders.h"
#include "files/file_table.h"
#include "full_disk.h"
#include "thin_disk.h"

namespace orva {
namespace {

using test::FileSizeLimit;
using test::GameFolders;
using test::SmallFileSystem;
using test::ThinDisk;

constexpr uint32_t DISK_BYTES = 64 * 1024;
constexpr uint32_t GAME_WRITES = 135168;  // more than the disk holds
constexpr uint32_t PIECE = 4096;

struct FullDisk {
  const char* name;
  // Makes the disk full beyond DISK_BYTES for the data folder of `g` (which
  // it may move); nullptr when it cannot be made here.
  std::function<std::shared_ptr<void>(GameFolders& g)> make;
  int error;
};
void PrintTo(const FullDisk& d, std::ostream* os) { *os << d.name; }

class FileWriteOnAFullDisk : public ::testing::TestWithParam<FullDisk> {};

std::string write_failure_line(const std::string& path, int error, uint32_t written, uint32_t asked) {
  return "orva: cannot write " + path + ": " + std::strerror(error) + " (" + std::to_string(written) + " of " +
         std::to_string(asked) + " bytes written)\n";
}

TEST_P(FileWriteOnAFullDisk, ReportsTheBytesOnTheDiskAndSaysSoOnce) {
  GameFolders g;
  std::shared_ptr<void> disk = GetParam().make(g);
  if (!disk) GTEST_SKIP() << "this disk cannot be made here";
  const std::vector<uint8_t> bytes(GAME_WRITES, 'x');

  // One write of everything.
  int32_t h = file_open(g.fs, "one.dat", OPEN_CREATE, 0);
  ASSERT_GE(h, 0);
  ::testing::internal::CaptureStderr();
  const uint32_t written = file_write(g.fs, h, bytes.data(), GAME_WRITES);
  EXPECT_EQ(file_write(g.fs, h, bytes.data(), PIECE), 0u);
  file_close(g.fs, h);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            write_failure_line(g.data("one.dat"), GetParam().error, written, GAME_WRITES));
  EXPECT_LT(written, GAME_WRITES);
  EXPECT_EQ(std::filesystem::file_size(g.data("one.dat")), written);
  file_delete(g.fs, "one.dat", 0);

  // The same in pieces, as a game writes a file: the counts add up to what
  // the disk holds.
  h = file_open(g.fs, "pieces.dat", OPEN_CREATE, 0);
  ASSERT_GE(h, 0);
  ::testing::internal::CaptureStderr();
  uint32_t total = 0, short_piece = PIECE;
  for (uint32_t at = 0; at < GAME_WRITES; at += PIECE) {
    const uint32_t n = file_write(g.fs, h, bytes.data() + at, PIECE);
    if (n < PIECE && short_piece == PIECE) short_piece = n;
    total += n;
  }
  file_close(g.fs, h);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            write_failure_line(g.data("pieces.dat"), GetParam().error, short_piece, PIECE));
  EXPECT_LT(total, GAME_WRITES);
  EXPECT_EQ(std::filesystem::file_size(g.data("pieces.dat")), total);
}

INSTANTIATE_TEST_SUITE_P(Disks, FileWriteOnAFullDisk,
                         ::testing::Values(FullDisk{"FileSizeLimit",
                                                    [](GameFolders&) -> std::shared_ptr<void> {
                                                      return std::make_shared<FileSizeLimit>(DISK_BYTES);
                                                    },
                                                    EFBIG},
                                           FullDisk{"SmallFileSystem",
                                                    [](GameFolders& g) -> std::shared_ptr<void> {
                                                      std::shared_ptr<SmallFileSystem> small =
                                                          SmallFileSystem::make(DISK_BYTES);
                                                      if (small) g.fs.folders.data_folder = small->folder() + "data/";
                                                      return small;
                                                    },
                                                    ENOSPC}),
                         [](const ::testing::TestParamInfo<FullDisk>& info) { return std::string(info.param.name); });

// A disk that takes every write and fails at write-back: file_write reports
// what the page cache took, and the close, which syncs a file that was
// written, says once that the data did not all reach the disk. A file only
// read closes without a word.
TEST(FileCloseOnAFailingDisk, ReportsAWriteBackFailureOnce) {
  std::unique_ptr<ThinDisk> disk = ThinDisk::make(size_t{4} << 20, size_t{64} << 20);
  if (!disk) GTEST_SKIP() << "no loop device with a file system can be made here";
  GameFolders g;
  g.fs.folders.data_folder = disk->folder();
  const std::vector<uint8_t> bytes(size_t{16} << 20, 'x');

  int32_t h = file_open(g.fs, "save.dat", OPEN_CREATE, 0);
  ASSERT_GE(h, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(file_write(g.fs, h, bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  file_close(g.fs, h);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("orva: cannot write " + disk->folder() + "save.dat: ", 0), 0u) << said;
  EXPECT_NE(said.find("when the file was closed"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  h = file_open(g.fs, "save.dat", OPEN_READ, 0);
  ASSERT_GE(h, 0);
  ::testing::internal::CaptureStderr();
  file_close(g.fs, h);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace orva
