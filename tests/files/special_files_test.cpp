// FIFOs and sockets where the game's files are looked for: nothing opens
// them (a FIFO would hold the open until some other process wrote to it), the
// file services fail as for a missing file, and file_open names the refused
// path on standard error.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "files/bounded_read.h"
#include "files/file_lookup.h"
#include "files/file_table.h"
#include "game_folders.h"

namespace orva {
namespace {

using test::GameFolders;

// The helper returns void because ASSERT_EQ leaves the function with a plain return; a failure
// here does not stop the calling test.
void make_fifo(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path << ": " << std::strerror(errno);
}

// A listening Unix socket bound at `path`; closing it leaves the entry.
void make_socket(const std::string& path) {
  // GameFolders creates only the resource folder, so the data folder has to be made before the
  // bind.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a small fixed array. The strict comparison keeps one byte for the terminating
  // zero, which comes from the zeroed address because the copy below leaves it out.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size());
  // Binding is what creates the entry in the file system.
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(s);
}

struct SpecialCase {
  const char* label;
  bool in_data;  // else in the resource folder
  uint16_t mode;
};

TEST(SpecialFiles, FileOpenRefusesThemInEveryModeWithALineNamingThem) {
  const SpecialCase cases[] = {
      {"read, data folder", true, OPEN_READ}, {"read, resource folder", false, OPEN_READ},
      {"update", true, OPEN_UPDATE},          {"create", true, OPEN_CREATE},
      {"other mode", true, 0x0001},
  };
  const struct {
    const char* kind;
    std::function<void(const std::string&)> make;
  } kinds[] = {{"FIFO", make_fifo}, {"socket", make_socket}};
  for (const auto& kind : kinds) {
    for (const SpecialCase& c : cases) {
      SCOPED_TRACE(std::string(kind.kind) + ", " + c.label);
      // Fresh folders for each case keep an entry from an earlier case from being found instead.
      GameFolders g;
      const std::string path = c.in_data ? g.data("pipe") : g.res("pipe");
      kind.make(path);
      ::testing::internal::CaptureStderr();
      // PIPE is asked for but pipe is stored, so the lookup has to match without case, and the
      // message must carry the stored spelling.
      EXPECT_EQ(file_open(g.fs, "PIPE", c.mode, 0), NO_FILE);
      const std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(said, "orva: cannot open " + path + ": it is a " + kind.kind + ", not a regular file\n");
      // A refused open must not leave a slot taken in the file table.
      EXPECT_EQ(g.fs.files.file_count, 0u);
      struct stat st {};
      // lstat looks at the entry without opening it. The create mode is the one that could have
      // put a regular file in its place.
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_FALSE(S_ISREG(st.st_mode)) << "replaced by a file";
    }
  }
}

TEST(SpecialFiles, AFifoInTheDataFolderLeavesTheResourceCopyReadable) {
  GameFolders g;
  // The same name exists in both folders: the search must pass over the FIFO and go on to the
  // resource folder, not stop at the first match.
  make_fifo(g.data("level.dat"));
  GameFolders::write(g.res("level.dat"), "resource");
  ::testing::internal::CaptureStderr();
  const int32_t h = file_open(g.fs, "level.dat", OPEN_READ, 0);
  ::testing::internal::GetCapturedStderr();
  // Checked before the casts below, since a negative result would turn into a huge unsigned
  // handle.
  ASSERT_GE(h, 0);
  uint8_t bytes[16];
  // 16 bytes are asked for but the file holds 8, so the read returns the shorter count.
  EXPECT_EQ(file_read(g.fs, static_cast<uint32_t>(h), bytes, sizeof bytes), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), "resource");
  file_close(g.fs, static_cast<uint32_t>(h));
}

TEST(SpecialFiles, InfoAndTheLoadersFindNothingThere) {
  GameFolders g;
  // One special entry lies in each folder, so both places searched are covered.
  make_fifo(g.data("music.mid"));
  make_socket(g.res("sky.bmp"));
  for (const char* name : {"music.mid", "sky.bmp"}) {
    SCOPED_TRACE(name);
    const FileInfo info = file_info(g.fs, name, 0);
    EXPECT_EQ(info.kind, FileKind::None);
    // -1 keeps "nothing there" apart from an empty file, whose size would be 0.
    EXPECT_EQ(info.size, -1);
    EXPECT_EQ(read_game_file(g.fs, name, 0, 1024).status, ReadStatus::CannotOpen);
    EXPECT_FALSE(open_for_read(g.fs, name, 0));
  }
}

}  // namespace
}  // namespace orva
