// The decoded runs of the unbudgeted loop (vm_execute, run_cache.h) against
// the budgeted loop, which decodes every instruction from VM memory as it
// goes: loops that rewrite their own code from inside a run or from another
// run, code rewritten by a host service, a stack push or a register-range
// save between two executions, every branch condition inside a run and
// closing a loop that is one run, loops that read D[0C], and random loops
// over the instructions a run can hold.
// Every case runs both ways from the same state and expects the same
// registers, ConditionWord, signed_mode, memory and result; most also state
// the values they expect.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vm/vm_fixture.h"

namespace orva::test {
namespace {

// Everything a run leaves behind.
struct MachineState {
  std::vector<uint8_t> regs;
  std::vector<uint8_t> memory;
  int32_t cw = 0;
  bool sm = false;
  uint16_t result = 0;
};

MachineState state_of(Machine& m, uint16_t result) {
  MachineState s;
  s.regs.assign(m.regs.data(), m.regs.data() + RegisterFile::STORAGE);
  s.memory.assign(m.memory.at(0), m.memory.at(0) + VM_SIZE);
  s.cw = m.cw;
  s.sm = m.signed_mode;
  s.result = result;
  return s;
}

void restore(Machine& m, const MachineState& s) {
  std::memcpy(m.regs.data(), s.regs.data(), s.regs.size());
  std::memcpy(m.memory.at(0), s.memory.data(), s.memory.size());
  m.cw = s.cw;
  m.signed_mode = s.sm;
}

// The first register-file or memory byte where two states differ, for the
// failure message.
std::string first_difference(const MachineState& a, const MachineState& b) {
  for (size_t i = 0; i < a.regs.size(); ++i)
    if (a.regs[i] != b.regs[i]) return "register byte " + std::to_string(i);
  for (size_t i = 0; i < a.memory.size(); ++i)
    if (a.memory[i] != b.memory[i]) return "memory byte " + std::to_string(i);
  if (a.cw != b.cw) return "CW " + std::to_string(a.cw) + " against " + std::to_string(b.cw);
  if (a.sm != b.sm) return "signed_mode";
  if (a.result != b.result) return "result";
  return "";
}

class RunCacheTest : public VmFixture {
 protected:
  // Runs the loaded program from `start` through vm_execute_bounded, with a
  // budget that none of these programs needs, then from the same state
  // through vm_execute, and expects the same outcome; the machine is left as
  // vm_execute left it. Service calls go to `on_service` both times.
  void run_both_ways(uint32_t start = CODE) {
    m.regs.set_d(reg::PC, start);
    const MachineState before = state_of(m, 0);
    const ExecResult r = vm_execute_bounded(m, 100'000'000);
    ASSERT_EQ(r.status, ExecStatus::Halted);
    const MachineState slow = state_of(m, r.result);
    restore(m, before);
    const uint16_t unbudgeted = vm_execute(m);
    const MachineState fast = state_of(m, unbudgeted);
    EXPECT_EQ(first_difference(fast, slow), "") << "vm_execute against vm_execute_bounded";
  }
};

// A loop that rewrites one of its own instructions while it runs: on each of
// 41 passes it stores at `patch` the word of inc.d r50 (0x8750), the
// instruction already there, until the count falls below 21; from then on
// the word of inc.d r60 (0x8760). The store comes before the patched
// instruction in the same run, after it in the same run, in the run before
// it, or in a run of its own that the loop branches to. By the time the
// word changes, the loop has long been going round as decoded runs.
struct PatchCase {
  const char* name;
  const char* loop;   // after the word to store is in r54
  uint32_t r50, r60;  // passes that ran inc.d r50 and inc.d r60
};
void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

class SelfModifyingLoop : public RunCacheTest, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(SelfModifyingLoop, ExecutesTheCodeThatMemoryHoldsAtEveryPass) {
  load(std::string(R"(
        li.d r4c, 41
loop:   li.d r58, patch
        mov.d r5c, r4c
        sub.d r5c, 21
        shr.d r5c, 31        ; 1 once the count is below 21
        shl.d r5c, 4
        li.d r54, 0x8750
        add.d r54, r5c
)") + GetParam().loop);
  run_both_ways();
  EXPECT_EQ(m.regs.d(0x4C), 0u);
  EXPECT_EQ(m.memory.load<uint16_t>(at("patch")), 0x8760);
  EXPECT_EQ(m.regs.d(0x50), GetParam().r50);
  EXPECT_EQ(m.regs.d(0x60), GetParam().r60);
}

INSTANTIATE_TEST_SUITE_P(Patches, SelfModifyingLoop,
                         ::testing::Values(PatchCase{"StoreBeforeThePatchedInstruction", R"(
        st.w r54, [r58]
patch:  inc.d r50
        dec.d r4c
        bnz loop
        halt
)",
                                                     21, 20},
                                           PatchCase{"StoreAfterThePatchedInstruction", R"(
patch:  inc.d r50
        st.w r54, [r58 + 0]
        dec.d r4c
        bnz loop
        halt
)",
                                                     22, 19},
                                           PatchCase{"StoreInTheRunBeforeThePatchedOne", R"(
        st.w r54, [r58]
        br next
next:   add.d r64, 1
patch:  inc.d r50
        dec.d r4c
        bnz loop
        halt
)",
                                                     21, 20},
                                           PatchCase{"AdvancingStoreInARunOfItsOwn", R"(
        br body
patch:  inc.d r50
        dec.d r4c
        bnz loop
        halt
body:   st.w r54, [r58]+
        br patch
)",
                                                     21, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every branch condition inside a run, joined to the test before it: eight
// passes over ConditionWords of every kind (zero, positive, negative, odd,
// even and both extremes); r50 counts the passes where the branch was not
// taken.
struct BranchCase {
  const char* branch;
  uint32_t not_taken;
};
void PrintTo(const BranchCase& c, std::ostream* os) { *os << c.branch; }

class BranchInRun : public RunCacheTest, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(BranchInRun, TakesTheBranchWhereTheConditionHolds) {
  load(std::string(R"(
        li.d r4c, 8
        li.d r48, values
loop:   ld.d r44, [r48]
        add.d r48, 4
        test.d r44, r44
        )") +
       GetParam().branch + R"( skip
        inc.d r50
skip:   dec.d r4c
        bnz loop
        halt
values: .dword 0, 1, 2, -1, -2, 0x80000000, 0x7FFFFFFF, 3
)");
  run_both_ways();
  EXPECT_EQ(m.regs.d(0x50), GetParam().not_taken);
}

INSTANTIATE_TEST_SUITE_P(Conditions, BranchInRun,
                         ::testing::Values(BranchCase{"bz", 7}, BranchCase{"bnz", 1}, BranchCase{"bneg", 5},
                                           BranchCase{"ble", 4}, BranchCase{"bpos", 4}, BranchCase{"bge", 3},
                                           BranchCase{"beven", 4}, BranchCase{"bodd", 4}, BranchCase{"br", 0},
                                           BranchCase{"jmp", 0}),
                         [](const auto& info) { return std::string(info.param.branch); });

// Every conditional branch closing a loop that is one run, joined to the test
// before it: the loop goes round while the condition holds for the next
// value (ConditionWords of each kind it holds for) and leaves at the first
// value it does not hold for, so r50 counts the passes.
struct ClosingCase {
  const char* branch;
  const char* values;  // the last one ends the loop
  uint32_t passes;
};
void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.branch; }

class ClosingBranch : public RunCacheTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingBranch, GoesRoundWhileTheConditionHolds) {
  load(std::string(R"(
        li.d r48, values
loop:   ld.d r44, [r48]
        add.d r48, 4
        inc.d r50
        test.d r44, r44
        )") +
       GetParam().branch + R"( loop
        halt
values: .dword )" +
       GetParam().values + "\n");
  run_both_ways();
  EXPECT_EQ(m.regs.d(0x50), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ClosingBranch,
    ::testing::Values(ClosingCase{"bz", "0, 0, 0, -1", 4}, ClosingCase{"bnz", "1, -1, 0x80000000, 0x7FFFFFFF, 2, 0", 6},
                      ClosingCase{"bneg", "-1, 0x80000000, -2, 0", 4}, ClosingCase{"ble", "0, -1, 0x80000000, 0, 1", 5},
                      ClosingCase{"bpos", "1, 0x7FFFFFFF, 2, 0", 4}, ClosingCase{"bge", "0, 1, 0x7FFFFFFF, 0, -1", 5},
                      ClosingCase{"beven", "0, 2, -2, 0x80000000, 1", 5},
                      ClosingCase{"bodd", "1, -1, 0x7FFFFFFF, 3, 0x80000000", 5}),
    [](const auto& info) { return std::string(info.param.branch); });

// A store that turns the loop's closing branch into HALT once r50 reaches 7:
// the run holding the branch must not go round again.
TEST_F(RunCacheTest, AStoreOverTheClosingBranchEndsTheLoop) {
  load(R"(
        li.d r4c, 100
        li.d r64, 0xFE03     ; halt
        li.d r68, close
loop:   inc.d r50
        cmp.d r50, 7
        bnz keep
        st.w r64, [r68]
keep:   dec.d r4c
close:  bnz loop
        halt
)");
  run_both_ways();
  EXPECT_EQ(m.regs.d(0x50), 7u);
  EXPECT_EQ(m.regs.d(0x4C), 93u);
  EXPECT_EQ(m.regs.d(reg::PC), at("close"));
}

// Code written between two executions of a loop by something other than a
// store of the loop: a host service (as a file read would), a stack push and
// a register-range save. The second execution must run the new instruction
// (dec.d r50 instead of inc.d r50).
struct WriterCase {
  const char* name;
  const char* rewrite;  // turns the word at `patch` into dec.d r50 (0x8A50 in r54)
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class CodeRewrittenBetweenRuns : public RunCacheTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(CodeRewrittenBetweenRuns, TheSecondExecutionRunsTheNewCode) {
  load(std::string(R"(
        li.d r54, 0x8A50
        call work
        mov.d r74, sp
)") + GetParam().rewrite +
       R"(
        mov.d sp, r74
        call work
        halt
work:   li.d r4c, 10
again:
patch:  inc.d r50
        add.d r5c, r50
        dec.d r4c
        bnz again
        ret
)");
  host.on_service = [this](Machine& machine, uint8_t number) {
    if (number == 1) machine.memory.store<uint16_t>(at("patch"), 0x8A50);
  };
  run_both_ways();
  EXPECT_EQ(m.regs.d(0x50), 0u);  // ten increments, then ten decrements
  EXPECT_EQ(m.regs.d(0x5C), 55u + 45u);
  EXPECT_EQ(m.memory.load<uint16_t>(at("patch")), 0x8A50);
}

INSTANTIATE_TEST_SUITE_P(Writers, CodeRewrittenBetweenRuns,
                         ::testing::Values(WriterCase{"HostService", "        svc 1"},
                                           WriterCase{"StackPush", "        li.d sp, patch\n        push.w r54"},
                                           WriterCase{"RegisterRangeSave",
                                                      "        li.d sp, patch\n        save r54, r55"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Register operands that reach D[0C] read the address of their own
// instruction, in a loop that runs many times.
TEST_F(RunCacheTest, RegisterOperandsOnThePcRegisterReadTheirOwnAddress) {
  load(R"(
        li.d r4c, 50
        li.d seg2, 0x00070000
loop:   mov.d r50, pc
        add.d r54, r50
pcb:    mov.b r60, r0c
        add.w r64, r0e
half:   add.d r68, r0a       ; SEG2's high half and PC's low half
        dec.d r4c
        bnz loop
        halt
)");
  run_both_ways();
  EXPECT_EQ(m.regs.d(0x50), at("loop"));
  EXPECT_EQ(m.regs.d(0x54), 50 * at("loop"));
  EXPECT_EQ(m.regs.b(0x60), at("pcb") & 0xFF);
  EXPECT_EQ(m.regs.w(0x64), 0u);  // code below 0x10000
  EXPECT_EQ(m.regs.d(0x68), 50 * ((at("half") & 0xFFFF) << 16 | 7));
}

// Random loops over the instructions a run can hold (at every width, with
// edge immediates, loads and stores through a base register, at absolute
// addresses and in the frame), forward branches that split the body into
// several runs, and now and then an instruction that ends a run: a push and
// pop, a change of signed mode, a service call, or a read of D[0C]. Each
// program runs both ways and must agree.
class RandomLoop {
 public:
  explicit RandomLoop(uint32_t seed) : rng_(seed) {}

  std::string program() {
    std::string s;
    for (uint32_t r = 0x40; r < 0x80; r += 4) s += "        li.d " + reg(r) + ", " + std::to_string(rng_()) + "\n";
    if (pick(2)) s += "        signed\n";
    s += "        li.d r38, " + std::to_string(1 + pick(12)) + "\n";
    s += "loop:   li.d r30, 0x18000\n";
    const int count = 8 + static_cast<int>(pick(40));
    int open_skip = -1;  // label number of a pending forward branch
    int skip_left = 0;
    for (int i = 0; i < count; ++i) {
      s += "        " + instruction() + "\n";
      if (open_skip >= 0 && --skip_left == 0) {
        s += "skip" + std::to_string(open_skip) + ":\n";
        open_skip = -1;
      }
      if (open_skip < 0 && pick(6) == 0) {
        open_skip = i;
        skip_left = 1 + static_cast<int>(pick(4));
        static const char* const BRANCHES[] = {"bz", "bnz", "bneg", "ble", "bpos", "bge", "beven", "bodd", "br", "jmp"};
        if (pick(2))
          s += "        " + std::string(pick(2) ? "test" : "cmp") + width() + " " + dst() + ", " + src() + "\n";
        s += std::string("        ") + BRANCHES[pick(10)] + " skip" + std::to_string(i) + "\n";
      }
    }
    if (open_skip >= 0) s += "skip" + std::to_string(open_skip) + ":\n";
    s += "        dec.d r38\n        bnz loop\n        halt\n";
    return s;
  }

 private:
  uint32_t pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  static std::string reg(uint32_t offset) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "r%02x", offset);
    return buf;
  }
  // A register the body may write: never SP, FP, the base r30 or the count r38.
  std::string dst() { return reg(0x40 + pick(0x40)); }
  // A register it may read: sometimes the low ones, D[0C] included.
  std::string src() { return pick(8) == 0 ? reg(pick(0x40)) : dst(); }
  // An immediate for a width ('b', 'w' or 'd'), or a shift count.
  std::string imm(char w, bool count) {
    if (count) return std::to_string(pick(40));
    static const uint32_t EDGES[] = {0,    1,      2,      7,      8,          0x7F,       0x80,
                                     0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const uint32_t limit = w == 'b' ? 0xFF : w == 'w' ? 0xFFFF : 0xFFFFFFFF;
    const uint32_t v = pick(2) ? EDGES[pick(14)] : static_cast<uint32_t>(rng_());
    return std::to_string(v > limit ? v & limit : v);
  }
  std::string width() { return std::string(".") + "bwd"[pick(3)]; }

  std::string instruction() {
    static const char* const RR[] = {"shl", "shr", "rol", "ror", "add", "sub",  "mul",  "div",
                                     "rem", "or",  "and", "xor", "cmp", "test", "xchg", "mov"};
    static const char* const RI[] = {"shl", "shr", "rol", "ror", "add", "sub",  "mul", "div",
                                     "rem", "or",  "and", "xor", "cmp", "test", "li"};
    static const char* const UN[] = {"inc", "dec", "not", "neg"};
    static const char* const OTHER[] = {"movzx.bd", "movzx.wd", "movzx.bw"};
    static const char* const EXT[] = {"sext.bw", "sext.bd", "sext.wd"};
    static const char* const FLOAT2[] = {"add.f", "sub.f", "mul.f", "div.f", "cmp.f"};
    static const char* const FLOAT1[] = {"neg.f", "cvt.fd", "cvt.df"};
    const std::string w = width();
    const std::string offset = std::to_string(pick(0x100));
    const std::string frame = std::to_string(static_cast<int>(pick(0x200)) - 0x100);
    // Instructions that end a run (reading D[0C], or not held in runs at
    // all) are rarer, so that most loops go round as several runs.
    const uint32_t choice = pick(30);
    if ((choice == 22 || choice == 23) && pick(4) != 0)
      return std::string(RR[pick(14)]) + w + " " + dst() + ", " + src();
    switch (choice) {
      case 0:
      case 1:
      case 2: {
        // xchg writes both operands, so it takes two it may write.
        const uint32_t op = pick(16);
        return std::string(RR[op]) + w + " " + dst() + ", " + (op == 14 ? dst() : src());
      }
      case 3:
      case 4:
      case 5: {
        const uint32_t op = pick(15);
        return std::string(RI[op]) + w + " " + dst() + ", " + imm(w[1], op < 4);
      }
      case 6: return std::string(UN[pick(4)]) + w + " " + dst();
      case 7: return std::string(OTHER[pick(3)]) + " " + dst() + ", " + src();
      case 8: return std::string(EXT[pick(3)]) + " " + dst();
      case 9: return "ld" + w + " " + dst() + ", [r30]";
      case 10: return "ld" + w + " " + dst() + ", [r30 + " + offset + "]";
      case 11: return "st" + w + " " + src() + ", [r30 + " + offset + "]";
      case 12: return "st" + w + " " + src() + ", [r30]+";
      case 13: return "ld" + w + " " + dst() + ", -[r30]";
      case 14: return "ld" + w + " " + dst() + ", [" + std::to_string(0x18000 + pick(0x100)) + "]";
      case 15: return "st" + w + " " + src() + ", [" + std::to_string(0x18000 + pick(0x100)) + "]";
      case 16: return "ld" + w + " " + dst() + ", [fp + " + frame + "]";
      case 17: return "st" + w + " " + src() + ", [fp + " + frame + "]";
      case 18: return "lea.fp " + dst() + ", " + frame;
      case 19: return std::string(FLOAT2[pick(5)]) + " " + dst() + ", " + dst();
      case 20: return std::string(FLOAT1[pick(3)]) + " " + dst();
      case 21: return "st" + w + " " + src() + ", [r30]";
      case 22: return pick(2) ? "mov.d " + dst() + ", pc" : "add.d " + dst() + ", " + reg(0x09 + pick(7));
      case 23: {
        static const char* const ENDERS[] = {"push.d r44\n        pop.d r48", "signed", "unsigned", "svc 3", "nop"};
        return ENDERS[pick(5)];
      }
      default: return std::string(RR[pick(14)]) + w + " " + dst() + ", " + src();
    }
  }

  std::mt19937 rng_;
};

TEST_F(RunCacheTest, RandomLoopsGiveTheSameStateBothWays) {
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    const std::string source = RandomLoop(seed).program();
    SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + source);
    restore(m, state_of(*make_test_machine(), 0));
    load(source);
    run_both_ways();
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace orva::test
