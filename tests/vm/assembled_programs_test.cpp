// Whole programs written in assembler: the instruction families working
// together as compiled code uses them (calls with frames and saved registers,
// recursion, switch tables, condition bytes, the data stack, floating point,
// checksums) and a run started for an event.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/assembled_program.h"
#include "support/recording_host.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// Runs small assembler programs to their halt and compares the registers they leave with known
// results. Each case carries its source and the expected values; the fixture supplies a machine
// and a recording host, and the test loads the source, starts at its `start` label and checks the
// registers. A separate test enters a program through its event entry instead, to check how
// parameters, the event code and the result pass between caller and program.
struct ProgramCase {
  const char* name;
  const char* source;                                      // runs from `start` to HALT
  // Offsets count bytes, so a 64-bit register at 0x40 is checked as two entries: D[0x40] holds the
  // low half and D[0x44] the high half.
  std::vector<std::pair<uint32_t, uint32_t>> d_registers;  // expected D[offset] values
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class AssembledProgramTest : public ::testing::TestWithParam<ProgramCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so no registers or memory carry over from
  // another program.
  Machine m;
  RecordingMachineHost host;
};

TEST_P(AssembledProgramTest, RunsToHaltWithTheExpectedRegisters) {
  const ProgramCase& t = GetParam();
  m.host = &host;
  const AssembledProgram program = load_program(m, t.source);
  // Stops here on an empty image, before the label lookup below.
  ASSERT_FALSE(program.image.empty());
  const ExecResult r = run_at(m, program.at("start"), 1'000'000);
  // ASSERT, because registers of a program that did not halt say nothing about its result; the
  // register checks use EXPECT so that one run reports all mismatches.
  ASSERT_EQ(r.status, ExecStatus::Halted);
  for (const auto& [offset, value] : t.d_registers)
    EXPECT_EQ(m.regs.d(offset), value) << "D[" << std::hex << offset << "]";
}

// Several values are chosen to expose a particular slip. The frame case expects r50 to hold
// 0x11111111 again after square used it for 7 * 7. Key 99 is not in the list, so jkey takes the
// final target, `none`. Conversion to integer truncates: 2.5 * 1.25 = 3.125 gives 3 and -2.9 gives
// -2. The 64-bit case computes (0x300000000 + 1) / 2 = 0x180000000, which needs both halves. The
// word add on memory turns 0xFFF8 + 0x10 into 0x0008, with no carry into the upper half of the
// dword.
INSTANTIATE_TEST_SUITE_P(
    Programs, AssembledProgramTest,
    ::testing::Values(ProgramCase{"RecursiveFibonacci",
                                  R"(
start:  li.d r40, 10
        call fib
        halt
fib:    cmp.d r40, 2
        bge recurse
        mov.d r44, r40
        ret
recurse:
        push.d r40
        dec.d r40
        call fib
        pop.d r40
        push.d r44
        sub.d r40, 2
        call fib
        pop.d r48
        add.d r44, r48
        ret
)",
                                  {{0x44, 55}}},
                      ProgramCase{"FrameLocalsAndSavedRegisters",
                                  R"(
start:  li.d r40, 7
        li.d r50, 0x11111111
        call square
        halt
square: enter 8
        save r50, r53
        st.d r40, [fp + 4]
        ld.d r50, [fp + 4]
        mul.d r50, r40
        mov.d r44, r50
        restore r50, r53
        leave
        ret
)",
                                  {{0x44, 49}, {0x50, 0x11111111}}},
                      ProgramCase{"SwitchTablesWithDefaults",
                                  R"(
start:  li.d r40, 2
        jtab.d r40, table
back1:  li.d r40, 20
        jkey.d r40, keys
back2:  li.d r40, 99
        jkey.d r40, keys
back3:  halt
case0:  li.d r50, 100
        jmp back1
case2:  li.d r50, 102
        jmp back1
other:  li.d r50, 199
        jmp back1
ten:    li.d r54, 10
        jmp back2
twenty: li.d r54, 20
        jmp back2
none:   li.d r58, 0xDEF
        jmp back3
table:  .dword 3, case0, other, case2, other
keys:   .dword 2, 10, ten, 20, twenty, none
)",
                                  {{0x50, 102}, {0x54, 20}, {0x58, 0xDEF}}},
                      ProgramCase{"SignedByteSubtractAndConditionByte",
                                  R"(
start:  li.b re0, 0x80
        li.b re1, 1
        signed
        sub.b re0, re1
        savecc re2
        unsigned
        loadcc re2
        savecc re3
        movzx.bd r40, re2
        movzx.bd r44, re3
        movzx.bd r48, re0
        halt
)",
                                  {{0x40, 0x0D}, {0x44, 0x0D}, {0x48, 0x7F}}},  // -129: negative, odd; signed mode
                      ProgramCase{"DataStackCallAndReturn",
                                  R"(
start:  li.d dsp, 0x30000
        li.d r40, 5
        dcall double_it
        dpush.d 0x1234
        dpop.d r48
        halt
double_it:
        add.d r40, r40
        dret
)",
                                  {{0x40, 10}, {0x48, 0x1234}, {0x1C, 0x30000}}},
                      ProgramCase{"ChecksumOfAbc",
                                  R"(
start:  li.d r7c, text
        li.d r78, 3
        checksum
        halt
text:   .ascii "abc"
)",
                                  {{0x40, 0x2AB}}},
                      ProgramCase{"FloatStackArithmeticAndConversion",
                                  R"(
start:  fpush [a]
        fpush [b]
        fmul
        fpopint r40
        fpush [c]
        fpopint r44
        li.d r48, -3
        fpushint r48
        fpush [a]
        fcmp
        savecc re0
        movzx.bd r4c, re0
        halt
a:      .float 2.5
b:      .float 1.25
c:      .float -2.9
)",
                                  {{0x40, 3}, {0x44, 0xFFFFFFFE}, {0x4C, 0x04}}},
                      ProgramCase{"SixtyFourBitArithmetic",
                                  R"(
start:  li.q r40, 0x100000000
        li.q r48, 3
        mul.q r40, r48
        add.q r40, 1
        div.q r40, 2
        halt
)",
                                  {{0x40, 0x80000000}, {0x44, 1}}},
                      ProgramCase{"GeneralInstructionOnMemory",
                                  R"(
start:  li.d r40, data
        li.d r44, 4
        add.w [r40 + r44], 0x10
        mov.d r50, [r40 + 4]
        lea r54, [r40 + r44]
        halt
data:   .dword 0, 0x0000FFF8
)",
                                  {{0x50, 0x00000008}}}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// Unlike the cases above, this run starts from the `.entry` for the event, and the three arguments
// arrive in r3c, r38 and r34.
TEST(AssembledEventRun, InitEventStartsAtItsEntryWithTheParameters) {
  Machine m;
  RecordingMachineHost host;
  m.host = &host;
  // The program adds up the parameters before it loads r3c with the text address for dlog, since
  // that load overwrites the first one.
  const AssembledProgram program = load_program(m, R"(
.entry EV_INIT, on_init
on_init:
        mov.d r40, r3c
        add.d r40, r38
        add.d r40, r34
        movzx.wd r44, r80
        li.d r3c, hello
        dlog
        li.w r8e, 0x4321
        halt
hello:  .asciz "ready"
)");
  ASSERT_FALSE(program.image.empty());
  // The returned value is the word the program put in r8e.
  EXPECT_EQ(vm_run_event(m, EV_INIT, 1, 20, 300), 0x4321);
  // 1, 20 and 300 fill different decimal digits, so a lost or repeated parameter would change the
  // sum of 321.
  EXPECT_EQ(m.regs.d(0x40), 321u);
  EXPECT_EQ(m.regs.d(0x44), uint32_t{EV_INIT});
  EXPECT_EQ(host.log_lines, (std::vector<std::string>{"ready"}));
  // Halting leaves PC on the halt instruction itself, which is 2 bytes long and sits right before
  // `hello`.
  EXPECT_EQ(m.regs.d(reg::PC), program.at("hello") - 2);
}

}  // namespace
}  // namespace orva::test
