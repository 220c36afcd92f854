// The file services through the registers, as the image calls them.
#include "files/file_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dispatch/service_numbers.h"
#include "game_folders.h"
#include "shell/owned_runtime.h"
#include "vm/image_loader.h"

namespace orva {
namespace {

using test::GameFolders;

// Each test plays the image's part: it puts names and bytes in VM memory, sets the argument
// registers, runs one service from the table and checks the result registers and the folders on
// disk. Registers carry over from one call to the next, so a test sets again only what changes or
// what a result has overwritten. The three addresses lie 4 KiB apart within the 64 KiB that the
// fixture allocates, so even the 1500-letter name stays clear of OTHER.
constexpr uint32_t NAME = 0x1000, OTHER = 0x2000, BUFFER = 0x3000;

class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory must exist before any test writes through at(); a failure here is fatal, so the
    // test body does not run.
    ASSERT_TRUE(rt.machine.memory.allocate(0x10000));
    rt.machine.blocks.attach_vm_memory(&rt.machine.memory);
    rt.files.folders = g.fs.folders;
    rt.services.add(file_service_rows());
  }
  void put_text(uint32_t address, const std::string& text) {
    // The extra byte copies the terminating zero, which text_at() and the services' names rely on.
    std::memcpy(rt.machine.memory.at(address), text.c_str(), text.size() + 1);
  }
  std::string text_at(uint32_t address) { return reinterpret_cast<const char*>(rt.machine.memory.at(address)); }
  void call(uint8_t n) {
    // A fatal assertion leaves only this helper: with an empty slot the service is skipped, but
    // the calling test goes on.
    ASSERT_NE(rt.services.services[n], nullptr);
    rt.services.services[n](rt);
  }
  RegisterFile& r() { return rt.machine.regs; }

  // Declared before rt, so the runtime is destroyed first.
  GameFolders g;
  OwnedRuntime rt;
};

TEST_F(FileServicesTest, OpenWriteSeekReadCloseThroughRegisters) {
  put_text(NAME, "Saves\\game.dat");
  r().set_b(0xEF, 0);
  r().set_d(0x3C, NAME);
  r().set_w(0x8E, OPEN_CREATE);
  r().set_b(0xEE, 0);
  call(SVC_FILE_OPEN);
  const uint32_t h = r().d(0x3C);
  ASSERT_EQ(h, 0u);

  put_text(BUFFER, "hello");
  r().set_d(0x3C, h);
  r().set_d(0x38, BUFFER);
  r().set_d(0x34, 5);
  call(SVC_FILE_WRITE);
  EXPECT_EQ(r().d(0x30), 5u);

  // Five bytes are written, so a result of 1 shows that EF = 0 counts the offset from the start;
  // from the current position it would be 6.
  r().set_d(0x38, 1);
  r().set_b(0xEF, 0);
  call(SVC_FILE_SEEK);
  EXPECT_EQ(r().d(0x30), 1u);

  r().set_d(0x38, OTHER);
  // Asking for 100 bytes from position 1 of a 5-byte file gives the 4 that are left, and the
  // position is then at the end of the file.
  r().set_d(0x34, 100);
  call(SVC_FILE_READ);
  EXPECT_EQ(r().d(0x30), 4u);
  EXPECT_EQ(std::memcmp(rt.machine.memory.at(OTHER), "ello", 4), 0);
  call(SVC_FILE_EOF);
  EXPECT_EQ(r().d(0x30), 1u);
  call(SVC_FILE_CLOSE);
  EXPECT_EQ(rt.files.files.file_count, 0u);
  // D[3C] still holds the closed handle, and asking about it gives all ones, neither 0 nor 1.
  call(SVC_FILE_EOF);
  EXPECT_EQ(r().d(0x30), 0xFFFFFFFFu);

  // The file was made as Saves\game.dat; this spelling finds it only if case and the kind of slash
  // are both ignored.
  put_text(NAME, "SAVES/GAME.DAT");
  r().set_d(0x3C, NAME);
  r().set_b(0xEF, 0);
  r().set_b(0xEE, 0);
  call(SVC_FILE_INFO);
  EXPECT_EQ(r().d(0x34), 5u);
  EXPECT_NE(r().d(0x38), 0u);
  EXPECT_EQ(r().b(0xED), 1);

  put_text(NAME, "nothing");
  call(SVC_FILE_INFO);
  EXPECT_EQ(r().d(0x34), 0xFFFFFFFFu);
  EXPECT_EQ(r().d(0x38), 0u);
  EXPECT_EQ(r().b(0xED), 0);
}

TEST_F(FileServicesTest, ReadIntoAHostBlockStopsAtTheBlockEnd) {
  GameFolders::write(g.res("big"), std::string(64, 'z'));
  MemoryBlock& block = rt.machine.blocks.entry(1);
  block.data.reset(new uint8_t[16]());
  block.size = 16;
  // A count of 2 takes in entries 0 and 1.
  rt.machine.blocks.set_count(2);
  put_text(NAME, "big");
  r().set_b(0xEF, 0);
  r().set_d(0x3C, NAME);
  r().set_w(0x8E, OPEN_READ);
  call(SVC_FILE_OPEN);
  r().set_d(0x04, 1);  // SEG1 names block 1
  r().set_b(0xEF, 1);
  // Offset 10 in a block of 16 leaves room for 16 - 10 = 6 of the 64 bytes wanted.
  r().set_d(0x38, 10);
  r().set_d(0x34, 64);
  call(SVC_FILE_READ);
  EXPECT_EQ(r().d(0x30), 6u);
  r().set_d(0x38, 16);  // at the block's end: no destination
  call(SVC_FILE_READ);
  EXPECT_EQ(r().d(0x30), 0u);
}

TEST_F(FileServicesTest, ListingReportsNamesAttributesAndSource) {
  GameFolders::write(g.data("IMAGES/mine.bmp"), "");
  GameFolders::write(g.res("IMAGES/shipped.bmp"), "");
  put_text(NAME, "*");
  r().set_b(0xEF, 0);
  r().set_d(0x3C, NAME);
  r().set_b(0xEE, 0);
  r().set_d(0x38, BUFFER);
  // With 2 here, a bare "*" lists the .bmp files of IMAGES, and the names come back without folder
  // or extension.
  r().set_b(0xED, 2);
  call(SVC_DIR_FIND_FIRST);
  EXPECT_EQ(r().d(0x3C), 0u);
  EXPECT_EQ(text_at(BUFFER), "mine");
  // F0 tells the source: 1 for the data folder's file, 0 for the shipped one.
  EXPECT_EQ(r().b(0xF0), 1);
  EXPECT_EQ(r().b(0xEF), 0);
  call(SVC_DIR_FIND_NEXT);
  EXPECT_EQ(r().d(0x3C), 0u);
  EXPECT_EQ(text_at(BUFFER), "shipped");
  EXPECT_EQ(r().b(0xF0), 0);
  call(SVC_DIR_FIND_NEXT);
  EXPECT_EQ(r().d(0x3C), 0xFFFFFFFFu);
  call(SVC_DIR_FIND_CLOSE);
  call(SVC_DIR_FIND_NEXT);
  EXPECT_EQ(r().d(0x3C), 0xFFFFFFFFu);
}

TEST_F(FileServicesTest, DeleteSelectorChoosesTheNameFormAndFlags) {
  GameFolders::write(g.data("IMAGES/old.bmp"), "");
  GameFolders::write(g.data("plain"), "");
  put_text(NAME, "old");
  r().set_d(0x3C, NAME);
  // 5 is 1 + 2 * 2: the form in the low bit, the flags above it. Flags 2 turn "old" into
  // IMAGES/old.bmp.
  r().set_b(0xEF, 5);  // SEG0:D[3C] with flags 2
  call(SVC_FILE_DELETE);
  EXPECT_FALSE(GameFolders::exists(g.data("IMAGES/old.bmp")));
  put_text(NAME, "plain");
  r().set_b(0xEF, 0);  // far name, flags 0
  call(SVC_FILE_DELETE);
  EXPECT_FALSE(GameFolders::exists(g.data("plain")));
}

TEST_F(FileServicesTest, FolderCreateAndRemove) {
  // The leading "../" does not lead out of the data folder: the new folder appears directly inside
  // it.
  put_text(NAME, "../CommonUI");
  r().set_b(0xEF, 0);
  r().set_d(0x3C, NAME);
  call(SVC_FOLDER_CREATE);
  EXPECT_EQ(r().d(0x3C), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(g.data("CommonUI")));
  // D[3C] takes the name in and the result out, so the address must be set again before each call.
  r().set_d(0x3C, NAME);
  call(SVC_FOLDER_REMOVE);
  EXPECT_FALSE(GameFolders::exists(g.data("CommonUI")));
  // Missing parent folders are not made along the way; the call fails instead.
  put_text(NAME, "no/parent");
  r().set_d(0x3C, NAME);
  call(SVC_FOLDER_CREATE);
  EXPECT_EQ(r().d(0x3C), 0xFFFFFFFFu);
}

TEST_F(FileServicesTest, UnterminatedOverlongNamesAreRefused) {
  std::memset(rt.machine.memory.at(NAME), 'a', 1500);
  rt.machine.memory.at(NAME)[1500] = 0;
  r().set_b(0xEF, 0);
  r().set_d(0x3C, NAME);
  r().set_w(0x8E, OPEN_CREATE);
  call(SVC_FILE_OPEN);
  EXPECT_EQ(r().d(0x3C), 0xFFFFFFFFu);
  r().set_b(0xEF, 7);  // a selector naming no segment register: no name at all
  // The refused open left 0xFFFFFFFF here, so the name's address is put back to leave the selector
  // as the only fault.
  r().set_d(0x3C, NAME);
  call(SVC_FILE_OPEN);
  EXPECT_EQ(r().d(0x3C), 0xFFFFFFFFu);
}

// VM memory the image has not touched yet (its zero and stack areas start
// out so) takes a read like any other memory, and a write from it writes
// zeros. A transfer that runs past the image's memory is cut at its end.
TEST_F(FileServicesTest, TransfersWorkOnMemoryNotYetTouched) {
  constexpr uint32_t ZERO_AREA = 32u << 20, STACK_AREA = 1u << 20;
  ASSERT_EQ(load_image_bytes(rt.machine, header_only_image(ZERO_AREA, STACK_AREA)), LoadStatus::Ok);
  // The image's memory is its header, zero area and stack area in turn, so this is the first
  // address past it.
  const uint32_t end = IMAGE_HEADER_SIZE + ZERO_AREA + STACK_AREA;
  // Longer than any transfer below, so a short read can only come from the end of memory, not of
  // the file.
  const std::string bytes(8192, 'r');
  GameFolders::write(g.data("in.dat"), bytes);
  put_text(NAME, "in.dat");
  put_text(OTHER, "out.dat");

  struct Transfer {
    const char* what;
    uint8_t service;
    const char* file;
    uint16_t mode;
    uint32_t address, count, done;
  };
  // Each case uses a range of its own, so no earlier transfer has touched it. The second starts
  // 100 bytes before the end and so moves 100 of its 4096.
  const Transfer transfers[] = {
      {"a read into the zero area", SVC_FILE_READ, "in.dat", OPEN_READ, 16u << 20, 4096, 4096},
      {"a read across the stack area's end", SVC_FILE_READ, "in.dat", OPEN_READ, end - 100, 4096, 100},
      {"a write from the zero area", SVC_FILE_WRITE, "out.dat", OPEN_CREATE, 24u << 20, 4096, 4096},
      {"a write from the stack area", SVC_FILE_WRITE, "out.dat", OPEN_CREATE, end - 8192, 4096, 4096},
  };
  for (const Transfer& t : transfers) {
    SCOPED_TRACE(t.what);
    put_text(NAME, t.file);
    r().set_b(0xEF, 0);
    r().set_d(0x3C, NAME);
    r().set_w(0x8E, t.mode);
    r().set_b(0xEE, 0);
    call(SVC_FILE_OPEN);
    const uint32_t h = r().d(0x3C);
    r().set_d(0x3C, h);
    // EF chose the form of the name for the open; for the transfer it chooses the form of the
    // buffer address.
    r().set_b(0xEF, 0);
    r().set_d(0x38, t.address);
    r().set_d(0x34, t.count);
    call(t.service);
    EXPECT_EQ(r().d(0x30), t.done);
    r().set_d(0x3C, h);
    call(SVC_FILE_CLOSE);
    if (t.service == SVC_FILE_READ) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(rt.machine.memory.at(t.address)), t.done),
                bytes.substr(0, t.done));
    } else {
      EXPECT_EQ(GameFolders::read(g.data("out.dat")), std::string(t.done, '\0'));
    }
  }
}

}  // namespace
}  // namespace orva
