// The unbudgeted loop (vm_execute, with its decoded runs) against the budgeted
// loop, through the differential oracle the fuzz harness uses
// (differential_machine.h): fixed random inputs drawn from the instruction
// table, a sweep of stores into the running code and the code after it at
// every width and offset, and every branch condition in each of its forms.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/assembled_program.h"
#include "vm/differential_machine.h"

namespace orva::differential {
namespace {

using test::AssembledProgram;

// Inputs as the fuzz harness receives them, from a fixed generator.
TEST(DifferentialOracle, RandomProgramsFromTheInstructionTableAgree) {
  std::mt19937 random(20270105);
  std::vector<uint8_t> input;
  for (int n = 0; n < 3000; ++n) {
    input.resize(16 + random() % 240);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    const Comparison c = compare_loops(state_from_bytes(input.data(), input.size()));
    ASSERT_EQ(c.difference, "") << "input " << n;
  }
}

// The machine the generator starts from, with `source` assembled at CODE.
StartState state_with_program(const std::string& source, AssembledProgram* program = nullptr) {
  StartState s = state_from_bytes(nullptr, 0);
  Machine m;
  AssembledProgram p = test::load_program(m, ".org " + std::to_string(CODE) + "\n" + source);
  std::copy_n(m.memory.at(0), MEMORY_SIZE, s.memory.begin());
  if (program) *program = std::move(p);
  return s;
}

// Stores at victim + offset on every pass of a loop, by a store at each width
// or a host service that writes VM memory, from 8 bytes below the `victim`
// run into the code after it: the first pass stores the bytes already there,
// every later one zero (in the low four bytes), so the code changes under a run decoded from it. The
// victim is a loop that goes straight back into itself, or is entered from
// the counting run at `head`. Zero bytes turn whole instructions into
// no-operations and cut displacements to 0 or -256 words (where a field of
// HALTs lies) or register offsets to r00, the self-loop's counter, so nearly
// every patch still stops.
TEST(DifferentialOracle, StoresIntoTheRunningAndTheNextCodeAgree) {
  const struct {
    const char* store;
    int width;
  } stores[] = {{"st.b r40, [r44]", 1},
                {"st.w r40, [r44]", 2},
                {"st.d r40, [r44]", 4},
                {"st.q r40, [r44]", 8},
                {"st.d r40, [r44 + 0]", 4},
                {"st.w r40, [victim + OFFSET]", 2},
                {"svc 0", 1},
                {"svc 1", 2},
                {"svc 2", 4}};
  const char* self_loop = R"(
start:  li.d r00, -3
        li.d r44, victim + OFFSET
        ld.q r40, [r44]
        li.d r4c, 0
        li.d r50, 0
        test.d r50, r50
victim: STORE
        li.d r40, 0
        add.d r4c, r50
        inc.d r00
        bnz victim
next:   add.d r54, r4c
        inc.d r58
done:   halt
)";
  const char* entered_from_head = R"(
start:  li.d r60, 4
        li.d r44, victim + OFFSET
        ld.q r40, [r44]
head:   dec.d r60
        bz done
        jmp victim
        .word 0, 0, 0, 0, 0, 0, 0, 0
victim: STORE
        li.d r40, 0
        add.d r4c, 1
        add.d r50, r4c
        br head
next:   add.d r54, r50
        br head
done:   halt
)";
  std::string halts = "        jmp start\nhalts:  .word 0xFE03";
  for (int i = 1; i < 256; ++i) halts += ", 0xFE03";
  for (const char* layout : {self_loop, entered_from_head}) {
    for (const auto& store : stores) {
      std::string text = halts + layout;
      text.replace(text.find("STORE"), 5, store.store);
      AssembledProgram labels;
      state_with_program("OFFSET = 0\n" + text, &labels);
      const int span = static_cast<int>(labels.at("done") - labels.at("victim"));
      for (int offset = -8; offset <= span - store.width; ++offset) {
        SCOPED_TRACE(std::string(store.store) + " at victim + " + std::to_string(offset) +
                     (layout == self_loop ? " in a self-loop" : " entered from head"));
        const Comparison c = compare_loops(state_with_program("OFFSET = " + std::to_string(offset) + "\n" + text));
        // A patch can turn the loop into one that never ends (its decoded
        // remains load the counter); stores wholly below the victim leave it
        // as written, so those runs must stop.
        if (offset + store.width <= 0) {
          ASSERT_TRUE(c.reference_stopped);
        }
        EXPECT_EQ(c.difference, "");
      }
    }
  }
}

// Each condition as a short branch forward, a short branch backward and a
// long branch, on ConditionWords from cmp, test and sub of a sequence of
// mixed values, in both signed modes.
TEST(DifferentialOracle, BranchesOfEveryConditionAgree) {
  const char* conditions[] = {"z", "nz", "neg", "le", "pos", "ge", "even", "odd"};
  const char* setters[] = {"cmp.d r58, r5c", "test.d r58, r58", "sub.d r58, r5c"};
  for (const char* condition : conditions) {
    for (const char* branch : {"b", "j"}) {
      for (const bool backward : {false, true}) {
        if (*branch == 'j' && backward) continue;  // a long branch names any address: forward suffices
        for (const char* setter : setters) {
          for (const bool sm : {false, true}) {
            const std::string jump = std::string(branch) + condition + (backward ? " back" : " taken");
            SCOPED_TRACE(jump + " after " + setter + (sm ? " (signed)" : ""));
            StartState s = state_with_program(std::string(R"(
        br start
back:   add.d r54, r58
        br join
start:  li.d r40, 24
        li.d r44, 7
        li.d r5c, 0x4000
loop:   mul.d r44, 1103515245
        add.d r44, 12345
        mov.d r58, r44
        shr.d r58, 17
        )") + setter + "\n        " + jump + R"(
        add.d r50, 1
        br join
taken:  add.d r54, 3
join:   dec.d r40
        bnz loop
        halt
)");
            s.sm = sm;
            const Comparison c = compare_loops(s);
            ASSERT_TRUE(c.reference_stopped);
            EXPECT_EQ(c.difference, "");
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace orva::differential
