// The settings sub-services called from an assembled program through
// host_extended (service 98).
#include <gtest/gtest.h>

#include <cstring>

#include "../files/game_folders.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

// Runs an assembled program that stores a number, saves the settings, reloads them and reads the
// number back, choosing each sub-service through ref. The fixture points the runtime at a scratch
// game's folders, so the host can inspect the saved file. The calls share the runtime's loaded
// text, so their order matters.
class SettingsProgramTest : public test::RuntimeFixture {
 protected:
  SettingsProgramTest() { runtime().files.folders = g.fs.folders; }
  test::GameFolders g;
};

TEST_F(SettingsProgramTest, WriteSaveReloadAndReadBack) {
  const test::AssembledProgram& program = load(R"(
start:
    li.d r3c, file
    li.b ref, HX_SETTINGS_LOAD
    svc SVC_HOST_EXTENDED         ; -1: no file yet
    li.d r3c, section
    li.b ref, HX_SETTINGS_ADD_SECTION
    svc SVC_HOST_EXTENDED
    li.d r3c, key
    li.d r38, 1234
    li.d r34, 0
    li.b ref, HX_SETTINGS_ADD_INT
    svc SVC_HOST_EXTENDED
    li.d r3c, file
    li.b ref, HX_SETTINGS_SAVE
    svc SVC_HOST_EXTENDED
    li.d r3c, file
    li.b ref, HX_SETTINGS_LOAD
    svc SVC_HOST_EXTENDED         ; 0: every section verified
    mov.d r44, r40
    li.d r3c, section
    li.b ref, HX_SETTINGS_SELECT
    svc SVC_HOST_EXTENDED
    li.d r3c, key
    li.b ref, HX_SETTINGS_FIND_KEY
    svc SVC_HOST_EXTENDED
    li.d r3c, number
    li.b ref, HX_SETTINGS_READ_INT
    svc SVC_HOST_EXTENDED
    mov.w r8e, r44
    halt
file:
    .asciz "prefs.cfg"
section:
    .asciz "Game"
key:
    .asciz "best"
number:
    .space 4
)");
  const ExecResult r = run("start");
  ASSERT_EQ(r.status, ExecStatus::Halted);
  // The program copies the reload's status from r40 to r44 before later calls overwrite it, then
  // halts with it in r8e.
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(regs().d(0x40), 1u);
  uint32_t best;
  std::memcpy(&best, vm(program.at("number")), 4);
  EXPECT_EQ(best, 1234u);
  // Skips "[0x" and the eight checksum digits: 3 + 8 = 11 bytes.
  EXPECT_EQ(test::GameFolders::read(g.data("prefs.cfg")).substr(11), "=Game]\nbest= 1234\n");
}

}  // namespace
}  // namespace orva
