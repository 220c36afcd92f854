// The file services called from assembled programs through opcode 250.
#include <gtest/gtest.h>

#include "game_folders.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

class FileProgramTest : public test::RuntimeFixture {
 protected:
  // The base class and g are both built before this body runs, so the folder paths are ready to be
  // handed to the runtime.
  FileProgramTest() { runtime().files.folders = g.fs.folders; }
  test::GameFolders g;
};

TEST_F(FileProgramTest, CreateWriteSeekReadCloseAndList) {
  const test::AssembledProgram& program = load(R"(
start:
    li.b ref, 0
    li.d r3c, name
    li.w r8e, 0x8302          ; OPEN_CREATE
    li.b ree, 0
    svc SVC_FILE_OPEN         ; r3c = handle
    li.d r38, data
    li.d r34, 5
    svc SVC_FILE_WRITE
    li.d r38, 1
    li.b ref, 0
    svc SVC_FILE_SEEK
    li.d r38, buffer
    li.d r34, 100
    li.b ref, 0
    svc SVC_FILE_READ         ; r30 = 4: "ello"
    mov.d r44, r30
    svc SVC_FILE_CLOSE
    li.b ref, 0
    li.d r3c, pattern
    li.b ree, 0
    li.d r38, listed
    li.b red, 0x10            ; names without extension
    svc SVC_DIR_FIND_FIRST
    svc SVC_DIR_FIND_CLOSE
    mov.w r8e, r44
    halt
name:
    .asciz "SAVES/slot.dat"
data:
    .asciz "hello"
pattern:
    .asciz "saves/*.DAT"
listed:
    .space 64
buffer:
    .space 128
)");
  // Five bytes are written and the seek goes to offset 1, so the read that asks for 100 gets 4.
  // That count waits in r44 during the close and the listing, then moves to r8e, from which the
  // result is taken.
  const ExecResult r = run("start");
  ASSERT_EQ(r.status, ExecStatus::Halted);
  EXPECT_EQ(r.result, 4);
  EXPECT_EQ(vm_text(program.at("buffer")), "ello");
  EXPECT_EQ(vm_text(program.at("listed")), "slot");
  // Register 3C at 0 means the listing found an entry, and F0 at 1 means it came from the data
  // folder.
  EXPECT_EQ(regs().d(0x3C), 0u);
  EXPECT_EQ(regs().b(0xF0), 1);
  EXPECT_EQ(test::GameFolders::read(g.data("SAVES/slot.dat")), "hello");
  EXPECT_EQ(runtime().files.files.file_count, 0u);
}

}  // namespace
}  // namespace orva
