// Services called from assembled programs through opcode 250, as a game
// calls them: arguments set up by instructions, results read back by
// instructions.
#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

namespace orva {
namespace {

class ServiceProgramTest : public test::RuntimeFixture {};

// The program keeps the length in r80 while r3c and the free call are dealt with, then puts it
// back in r8e, because the run's result is taken from there at halt.
TEST_F(ServiceProgramTest, AllocateWriteThroughSeg1AndFree) {
  load(R"(
start:
    li.d r3c, 32
    svc SVC_BLOCK_ALLOC      ; r3c = block index
    mov.d seg1, r3c
    li.d r40, 0x64636261     ; "abcd"
    li.d r44, 0
    st.d r40, seg1:[r44]
    li.d r44, 4
    li.d r40, 0
    st.d r40, seg1:[r44]     ; ending 0 byte
    li.b ref, 1              ; selector 1: SEG1
    li.d r3c, 0
    svc SVC_STR_LENGTH       ; w8e = 4
    mov.w r80, r8e
    mov.d r3c, seg1
    svc SVC_BLOCK_FREE
    mov.w r8e, r80
    halt
)");
  const ExecResult r = run("start");
  ASSERT_EQ(r.status, ExecStatus::Halted);
  EXPECT_EQ(r.result, 4);
  // The block allocated by the program is gone again; the one entry still counted was not
  // allocated by it.
  EXPECT_EQ(machine().blocks.count(), 1u);
}

TEST_F(ServiceProgramTest, CompareResultIsReadAsASignedByte) {
  load(R"(
start:
    li.d r3c, first
    li.d r38, second
    svc SVC_STR_COMPARE_VM
    movzx.bd r40, ref
    mov.w r8e, r40
    halt
first:
    .asciz "abc"
second:
    .asciz "abd"
)");
  const ExecResult r = run("start");
  ASSERT_EQ(r.status, ExecStatus::Halted);
  // 'c' minus 'd' is -1, left in ref as the byte 0xFF. movzx.bd widens it with zeros, so the
  // result is 0x00FF and not 0xFFFF.
  EXPECT_EQ(r.result, 0xFF);
}

TEST_F(ServiceProgramTest, EmptyRowsLeaveTheProgramsRegisters) {
  load(R"(
start:
    li.d r3c, 0x12345678
    svc 47
    svc 59
    svc 68
    svc 80
    svc 83
    svc 110
    svc 255
    mov.w r8e, r3c
    halt
)");
  const ExecResult r = run("start");
  ASSERT_EQ(r.status, ExecStatus::Halted);
  // mov.w takes the low 16 bits of r3c, so 0x12345678 arrives as 0x5678.
  EXPECT_EQ(r.result, 0x5678);
}

TEST_F(ServiceProgramTest, HostExtendedTakesItsSubServiceFromEF) {
  const test::AssembledProgram& program = load(R"(
start:
    li.q ra8, 0x3FE0000000000000   ; 0.5
    li.d r3c, buffer
    li.b ref, HX_FORMAT_DOUBLE
    svc SVC_HOST_EXTENDED
    li.d r3c, key_name
    li.b ref, HX_GET_COMMAND_KEY_NAME
    svc SVC_HOST_EXTENDED
    halt
buffer:
    .space 32
key_name:
    .space 8
)");
  // Both calls go through the same service number; ref is loaded before each svc to pick the
  // sub-service. The texts are read from VM memory at the labels' addresses after the halt.
  ASSERT_EQ(run("start").status, ExecStatus::Halted);
  EXPECT_EQ(vm_text(program.at("buffer")), "0.5000000000000000");
  EXPECT_EQ(vm_text(program.at("key_name")), "Ctrl");
}

}  // namespace
}  // namespace orva
