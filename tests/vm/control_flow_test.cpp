// Control flow and machine control: short branches, jumps, calls and returns
// on both stacks, frames, indexed and key tables, opcode 251 by mode and image
// version, the condition byte, HALT and QUIT, and the host-facing
// instructions (presentation hold, trap message, debug log, checksum,
// service call).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace orva::test {
namespace {

// Runs short assembly programs on the fixture's machine and checks where control ends up and what
// was pushed, popped or reported on the way. Registers and CW are preset through m after the
// program is loaded; a run then starts at CODE or at a label, with an instruction limit or up to
// HALT. Expected return addresses follow from instruction lengths, so a changed encoding length
// shows up as a wrong PC or a wrong word on a stack. Effects outside the machine, such as log
// lines and service calls, are read back from the host's records.
class ControlFlowTest : public VmFixture {};

// `$` is the branch's own address; the branch goes to $ + 2 + twice its 9-bit
// displacement.
struct BranchCase {
  const char* source;
  int32_t cw;
  int64_t expected_offset;  // from the branch's own address
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of BranchCase.
void PrintTo(const BranchCase& c, std::ostream* os) { print_source_case(c, os); }
class ShortBranchTest : public VmFixture, public ::testing::WithParamInterface<BranchCase> {};

// One instruction is run, so PC shows the branch decision directly and the target needs no code.
// The origin 0x8000 leaves room for the farthest backward target, 0x8000 - 510 = 0x7E02.
TEST_P(ShortBranchTest, TargetIsPcPlusTwoPlusTwiceTheNineBitDisplacement) {
  const BranchCase& t = GetParam();
  load(std::string(".org 0x8000\nbranch: ") + t.source);
  m.cw = t.cw;
  run(at("branch"), 1);
  EXPECT_EQ(m.regs.d(reg::PC), static_cast<uint32_t>(0x8000 + t.expected_offset));
}

// An expected offset of 2 is the next word, which is where a branch not taken goes. The two br
// rows are the ends of the range: $ - 510 is displacement -256 and $ + 512 is displacement 255.
// The other rows try conditions on both sides: bge is taken for 0 but not for -5, and beven for 2
// but not for 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortBranchTest,
    ::testing::Values(BranchCase{"bz $ + 2", 0, 2}, BranchCase{"bz $ + 12", 0, 12}, BranchCase{"bz $ + 12", 1, 2},
                      BranchCase{"bz $", 0, 0}, BranchCase{"br $ - 510", 7, 2 - 512},
                      BranchCase{"br $ + 512", 0, 2 + 510}, BranchCase{"bnz $ + 4", 5, 4},
                      BranchCase{"bneg $ + 4", -1, 4}, BranchCase{"bneg $ + 4", 0, 2}, BranchCase{"ble $ + 4", 0, 4},
                      BranchCase{"ble $ + 4", 1, 2}, BranchCase{"bpos $ + 4", 1, 4}, BranchCase{"bpos $ + 4", 0, 2},
                      BranchCase{"bge $ + 4", 0, 4}, BranchCase{"bge $ + 4", -5, 2}, BranchCase{"beven $ + 4", 2, 4},
                      BranchCase{"beven $ + 4", 3, 2}, BranchCase{"bodd $ - 2", 3, -2}, BranchCase{"bodd $ - 2", 2, 2}),
    SourceName{});

// The displacement is -1, so the target is $ + 2 - 2, the branch itself. Nothing changes CW, so
// the condition stays true and only the limit of 1000 ends the run, with PC still on the branch.
TEST_F(ControlFlowTest, BackwardBranchOnItselfLoopsUntilTheBudgetEnds) {
  load("bz $");
  m.cw = 0;
  const ExecResult r = run(CODE, 1000);
  EXPECT_EQ(r.status, ExecStatus::BudgetExhausted);
  EXPECT_EQ(r.instructions, 1000u);
  EXPECT_EQ(m.regs.d(reg::PC), CODE);
}

// The program is stopped after ENTER to look at the frame, then resumed from the current PC. The
// call stack grows upward: return address at STACK, saved FP at STACK + 4, and FP just above them.
TEST_F(ControlFlowTest, CallsPushTheAddressAfterThemAndReturnsPopIt) {
  load(R"(
        call f
        halt
.org 0x2000
f:      enter 8
        leave
        ret1.b re0
)");
  m.regs.set_d(0xE0, 0xAAAAAAAA);
  m.cw = -1;
  run(CODE, 2);  // call, enter
  EXPECT_EQ(m32(STACK), CODE + 6);
  EXPECT_EQ(m32(STACK + 4), STACK);  // saved FP
  EXPECT_EQ(m.regs.d(reg::FP), STACK + 8);
  // ENTER 8 reserves eight bytes above the new FP.
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 8 + 8);
  const ExecResult r = run(m.regs.d(reg::PC));
  EXPECT_EQ(r.status, ExecStatus::Halted);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 6);  // HALT's own address
  EXPECT_EQ(m.regs.d(reg::SP), STACK);
  EXPECT_EQ(m.regs.d(reg::FP), STACK);
  // The .b form writes just the low byte, so the upper three bytes of the 0xAA pattern must
  // survive.
  EXPECT_EQ(m.regs.d(0xE0), 0xAAAAAA01u);
  // CW was set to -1 before the run, so a positive, odd value shows that the return wrote it.
  EXPECT_GT(m.cw, 0);
  EXPECT_EQ(m.cw & 1, 1);
}

// Three calls nest and one return unwinds the last. The calls push CODE + 6, 0x3006 and 0x3206;
// RET takes 0x3206, which leaves the first two on the stack and SP at STACK + 8.
TEST_F(ControlFlowTest, ComputedAndIndirectCalls) {
  load(R"(
        call r40 + 0x2F00       ; 0x2F00 + D[40] = 0x3000
.org 0x3000
        call [r40 + 0x6000]     ; M32[0x6100] = 0x3200
.org 0x3100
        ret                     ; to 0x3206
.org 0x3200
        call [0x6200]           ; M32[0x6200] = 0x3100
.org 0x6100
        .dword 0x3200
.org 0x6200
        .dword 0x3100
)");
  m.regs.set_d(0x40, 0x100);
  run(CODE, 4);
  EXPECT_EQ(m.regs.d(reg::PC), 0x3206u);
  EXPECT_EQ(m32(STACK), CODE + 6);
  EXPECT_EQ(m32(STACK + 4), 0x3006u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 8);
}

// The data stack grows downward, unlike the call stack. After two pushes and one pop, DSP is one
// entry below its start and that entry is the first return address. The second call returns to
// 0x3008 because the form with a register is eight bytes long.
TEST_F(ControlFlowTest, DataStackCallsAndReturn) {
  load(R"(
        dcall 0x3000            ; push PC + 6 on the data stack, jump
.org 0x3000
        dcall r40 + 0x3F00      ; push PC + 8, jump to 0x3F00 + D[40]
.org 0x4000
        dret                    ; to 0x3008
)");
  m.regs.set_d(0x40, 0x100);
  run(CODE, 3);
  EXPECT_EQ(m.regs.d(reg::PC), 0x3008u);
  EXPECT_EQ(m32(DATA_STACK - 4), CODE + 6);
  EXPECT_EQ(m.regs.d(reg::DSP), DATA_STACK - 4);
}

// The value goes into D[40] before the jump; the target is the PC expected after it. Both table
// tests use this type.
struct TableJumpCase {
  const char* source;
  uint32_t value, target;
};

// The table holds a count, that many targets, then the default. With a count of 3, index 2 takes
// the last target and 7 takes the default. The index is unsigned, so 0xFFFFFFFF is too large
// rather than -1. Narrow forms look only at their own width: the low byte of 0xFFFFFF00 is 0,
// which selects 0x7000.
TEST_F(ControlFlowTest, IndexedTableClampsToTheDefault) {
  const TableJumpCase cases[] = {{"jtab.d r40, table", 7, 0x7300},          {"jtab.d r40, table", 2, 0x7200},
                                 {"jtab.d r40, table", 0xFFFFFFFF, 0x7300}, {"jtab.b r40, table", 0xFFFFFF00, 0x7000},
                                 {"jtab.w r40, table", 0xFFFF0001, 0x7100}, {"jtab.q r40, table", 1, 0x7100}};
  for (const auto& c : cases) {
    load(std::string(c.source) + R"(
.org 0x6000
table:  .dword 3, 0x7000, 0x7100, 0x7200, 0x7300
)");
    m.regs.set_d(0x40, c.value);
    run(CODE, 1);
    EXPECT_EQ(m.regs.d(reg::PC), c.target) << c.source << " " << c.value;
  }
}

// The table holds a count, that many pairs of key and target, then the default. Narrow values are
// zero-extended before the match: the byte 0x09 finds key 9, but the word 0xFFFF becomes
// 0x0000FFFF, which differs from key 0xFFFFFFFF and takes the default.
TEST_F(ControlFlowTest, KeyTableMatchesKeysOrTakesTheDefault) {
  const TableJumpCase cases[] = {{"jkey.d r40, keys", 9, 0x7200},          {"jkey.d r40, keys", 0xFFFFFFFF, 0x7100},
                                 {"jkey.d r40, keys", 3, 0x7F00},          {"jkey.b r40, keys", 0xFFFFFF09, 0x7200},
                                 {"jkey.w r40, keys", 0x0000FFFF, 0x7F00}, {"jkey.q r40, keys", 9, 0x7200}};
  for (const auto& c : cases) {
    load(std::string(c.source) + R"(
.org 0x6000
keys:   .dword 2, 0xFFFFFFFF, 0x7100, 9, 0x7200, 0x7F00
)");
    m.regs.set_d(0x40, c.value);
    run(CODE, 1);
    EXPECT_EQ(m.regs.d(reg::PC), c.target) << c.source << " " << c.value;
  }
}

TEST_F(ControlFlowTest, Opcode251ModesDependOnTheImageVersion) {
  load("jnz 0x5000");
  m.cw = 1;  // not zero
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x5000u);  // jump on not-zero
  // An unchanged SP tells this jump from a call to the same address.
  EXPECT_EQ(m.regs.d(reg::SP), STACK);

  // Version 2 (bit 7 ignored; the loader takes no such version, so the byte
  // is set in memory): every mode is a call.
  *vm(VERSION_MAJOR_ADDRESS) = 0x82;
  // The same instruction bytes run again with just the version byte changed, and now a return
  // address is pushed.
  run(CODE, 1);
  EXPECT_EQ(m.regs.d(reg::PC), 0x5000u);
  EXPECT_EQ(m.regs.d(reg::SP), STACK + 4);
  EXPECT_EQ(m32(STACK), CODE + 6);

  // In version 3. Modes 7 and 16 are no-operations with no written form.
  const char* const version3 = R"(
.version 3, 0
.org 0x6000
        .dword 0x7000
.org 0x6010
        .dword 0x7400
)";
  // A target of CODE + 6 means the instruction fell through. Both two-part addresses come to
  // 0x6010: 0x6000 + 0x10, and 0x5000 + 0x10 + 0x1000, where 0x7400 is stored.
  const struct {
    const char* source;
    uint32_t target;
  } jumps[] = {{"jmp [r40]", 0x7000},
               {"jz 0x40", CODE + 6},
               {".word 0xFB07, 0x0040, 0x0000  ; mode 7", CODE + 6},
               {".word 0xFB10, 0x0040, 0x0000  ; mode 16", CODE + 6},
               {"jmp [r40 + r44]", 0x7400},
               {"jmp [0x5000 + r44 + 0x1000]", 0x7400}};
  for (const auto& j : jumps) {
    // The version text starts with a newline, which ends the instruction line and with it the ;
    // comment in the .word rows.
    load(std::string(j.source) + version3);
    m.regs.set_d(0x40, 0x6000);
    m.regs.set_d(0x44, 0x10);
    run(CODE, 1);
    EXPECT_EQ(m.regs.d(reg::PC), j.target) << j.source;
  }
}

// The saved byte does not hold the whole of CW, so the checks cover what must survive: zero or
// not, sign, lowest bit and the signed mode. INT32_MIN is the negative even extreme and 0x7FFFFFFF
// the positive odd one.
TEST_F(ControlFlowTest, ConditionByteRoundTrips) {
  load(R"(
        savecc re0
        unsigned                ; change both in between
        cmp.b r00, 0            ; CW <- 0
        loadcc re0
        halt
)");
  for (int32_t cw : {0, 1, 2, 3, -1, -2, INT32_MIN, 0x7FFFFFFF}) {
    for (bool sm : {false, true}) {
      m.cw = cw;
      m.signed_mode = sm;
      run_to_halt();
      EXPECT_EQ(m.cw == 0, cw == 0) << cw;
      EXPECT_EQ(m.cw < 0, cw < 0) << cw;
      EXPECT_EQ(m.cw & 1, cw & 1) << cw;
      EXPECT_EQ(m.signed_mode, sm);
    }
  }
}

// The three no-operations take one word each, which puts HALT at CODE + 6, and HALT itself is
// counted as the fourth instruction. The result 0xFFFF must come back as 65535, not as -1.
TEST_F(ControlFlowTest, HaltReturnsTheResultWordAndStaysOnItsAddress) {
  load(R"(
        nop
        nop1
        nop2
        halt
)");
  m.regs.set_w(reg::RUN_RESULT, 0xFFFF);
  const ExecResult r = run_to_halt();
  EXPECT_EQ(r.result, 0xFFFF);
  EXPECT_EQ(m.regs.d(reg::PC), CODE + 6);
  EXPECT_EQ(r.instructions, 4u);
  // PC still points at HALT after the first run, so it is moved back to let vm_execute, which
  // starts from PC, run the whole program.
  m.regs.set_d(reg::PC, CODE);
  EXPECT_EQ(vm_execute(m), 0xFFFF);
}

// QUIT has its own status, separate from Halted, but hands back the result word and keeps PC on
// itself just as HALT does.
TEST_F(ControlFlowTest, QuitRequestsTheEndAndHalts) {
  load("quit");
  m.regs.set_w(reg::RUN_RESULT, 0x1234);
  const ExecResult r = run();
  EXPECT_EQ(r.status, ExecStatus::Quit);
  EXPECT_EQ(r.result, 0x1234);
  EXPECT_EQ(host.quit_requests, 1);
  EXPECT_EQ(m.regs.d(reg::PC), CODE);
}

TEST_F(ControlFlowTest, ProgramCanReadItsOwnAddress) {
  load(R"(
        nop
        mov.d r40, pc           ; D[40] <- D[0C]
        halt
)");
  run_to_halt();
  EXPECT_EQ(m.regs.d(0x40), CODE + 2);
}

// The message holds the trap's whole opcode word, 0x7B with the operand 0x12 as low byte, and the
// address of the trap, two one-word instructions after CODE. The trap does not end the run: the
// program goes on to HALT.
TEST_F(ControlFlowTest, PresentationHoldAndTrapMessage) {
  load(R"(
        hold
        release
        trap 0x12
        halt
)");
  run_to_halt();
  EXPECT_EQ(host.hold_changes, (std::vector<bool>{true, false}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "InvOpcode: 0x7B12 @ 0x00001004");
}

// The sum is doubled before each byte is added: 0x61, then 0xC2 + 0x62 = 0x124, then 0x248 + 0x63
// = 0x2AB.
TEST_F(ControlFlowTest, ChecksumOfAbc) {
  load(R"(
        checksum
        halt
.org 0x6000
        .ascii "abc"
)");
  m.regs.set_d(reg::CHECKSUM_START, 0x6000);
  m.regs.set_d(reg::CHECKSUM_LENGTH, 3);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), 0x2ABu);
}

// The checksum reads through SEG1 and the log through SEG0, both set to block 1. Neither may go
// past the four bytes, whatever the length register says or however long the text runs without a
// terminator.
TEST_F(ControlFlowTest, ChecksumAndLogStayInsideTheirBlock) {
  load(R"(
        checksum
        li.b r00, 1             ; B[00] = SEG0 <- 1
        dlog
        halt
)");
  MemoryBlock& b = m.blocks.entry(1);
  b.data = std::make_unique<uint8_t[]>(4);
  b.size = 4;
  std::memcpy(b.data.get(), "abcd", 4);  // no terminator inside the block
  // Entry 1 counts as present only with a count of at least 2, since entries are numbered from 0.
  m.blocks.set_count(2);
  m.regs.set_d(reg::SEG1, 1);
  m.regs.set_d(reg::CHECKSUM_START, 1);
  m.regs.set_d(reg::CHECKSUM_LENGTH, 1000);  // only "bcd" lies inside
  m.regs.set_d(reg::P1, 2);
  run_to_halt();
  EXPECT_EQ(m.regs.d(reg::RESULT32), ((0x62u * 2 + 0x63) * 2 + 0x64));
  EXPECT_EQ(host.log_lines, (std::vector<std::string>{"cd"}));
}

// Just one line is expected: the log stops at the first zero byte, so "world" is left out, and the
// reserved word adds no line of its own.
TEST_F(ControlFlowTest, DebugLogWritesTheTerminatedText) {
  load(R"(
        dlog
        .word 0x7C07            ; opcode 124 with low byte 7: reserved, does nothing
        halt
.org 0x6000
        .asciz "hello"
        .asciz "world"
)");
  m.regs.set_d(reg::P1, 0x6000);
  run_to_halt();
  EXPECT_EQ(host.log_lines, (std::vector<std::string>{"hello"}));
}

TEST_F(ControlFlowTest, ServiceCallReachesTheHostWithItsNumber) {
  load(R"(
        nop
        svc 36
        halt
)");
  // The handler gets the machine itself, so its register write is visible to the program and the
  // test: 36 * 2 = 72.
  host.on_service = [](Machine& mm, uint8_t n) { mm.regs.set_d(0x40, n * 2u); };
  run_to_halt();
  ASSERT_EQ(host.service_calls.size(), 1u);
  EXPECT_EQ(host.service_calls[0].number, 36);
  // The host sees PC on the service call itself, not on the instruction after it.
  EXPECT_EQ(host.service_calls[0].pc, CODE + 2);
  EXPECT_EQ(m.regs.d(0x40), 72u);
}

TEST_F(ControlFlowTest, ReservedSubOperationsAreOneWordNoOperations) {
  // Reserved sub-operations of opcodes 254 and 255 have no written form.
  for (const char* source : {".word 0xFE00", ".word 0xFE01", ".word 0xFE08", ".word 0xFE0F", ".word 0xFE6C",
                             ".word 0xFE6F", ".word 0xFE96", ".word 0xFEA9", ".word 0xFED7", ".word 0xFEF2",
                             ".word 0xFEFF", ".word 0xFF4B", ".word 0xFF50", ".word 0xFF75", ".word 0xFFFF"}) {
    load(source);
    EXPECT_EQ(step(), CODE + 2) << source;
  }
}

}  // namespace
}  // namespace orva::test
