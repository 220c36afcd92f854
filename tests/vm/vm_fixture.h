// A machine with a fixed memory layout and a recording host, for instruction
// tests whose programs are written in assembler text.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/assembled_program.h"
#include "support/case_names.h"
#include "support/recording_host.h"
#include "vm/machine.h"

namespace orva::test {

// The layout every test program is loaded into: code from CODE, the image
// padded to IMAGE_END, the zero area up to STACK and the stack area up to
// VM_SIZE.
inline constexpr uint32_t VM_SIZE = 0x40000;
inline constexpr uint32_t CODE = 0x1000;
inline constexpr uint32_t IMAGE_END = 0x10000;
inline constexpr uint32_t STACK = 0x20000;       // FP and SP at the start of a test
inline constexpr uint32_t DATA_STACK = 0x30000;  // DSP at the start of a test

// A machine in that layout with no program, for tests that only write raw
// opcode words into memory.
inline std::unique_ptr<Machine> make_test_machine() {
  auto m = std::make_unique<Machine>();
  if (!m->memory.allocate(VM_SIZE)) return nullptr;
  m->blocks.attach_vm_memory(&m->memory);
  m->memory.at(VERSION_MAJOR_ADDRESS)[0] = 5;
  m->image = {VM_SIZE, STACK, STACK, STACK};
  m->regs.set_d(reg::FP, STACK);
  m->regs.set_d(reg::SP, STACK);
  m->regs.set_d(reg::DSP, DATA_STACK);
  return m;
}

// Condition-word classes a test expects. UNCHANGED compares with the
// sentinel a test puts in CW before running.
enum class Cw : uint8_t { ZERO, NEGATIVE, POSITIVE, UNCHANGED };
inline constexpr int32_t CW_SENTINEL = 0x55;

inline ::testing::AssertionResult cw_is(int32_t cw, Cw expected) {
  const bool ok = expected == Cw::ZERO       ? cw == 0
                  : expected == Cw::NEGATIVE ? cw < 0
                  : expected == Cw::POSITIVE ? cw > 0 && cw != CW_SENTINEL
                                             : cw == CW_SENTINEL;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "CW = 0x" << std::hex << static_cast<uint32_t>(cw);
}

// The name of a case from its line of source ("bz $ - 2" -> "bz_minus_2_7").
// A line with a comment is named by its comment, so that a `.word` case reads
// as the instruction it stands for.
inline std::string source_case_name(std::string_view source, size_t index) {
  if (const size_t semicolon = source.find(';'); semicolon != std::string_view::npos)
    source = source.substr(semicolon + 1);
  std::string text;
  for (const char c : source) {
    if (c == '+')
      text += " plus ";
    else if (c == '-')
      text += " minus ";
    else
      text += c;
  }
  return case_name(text, index);
}

// The name generator for a table whose cases carry their program in `source`.
struct SourceName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return source_case_name(info.param.source, info.index);
  }
};

// The same for cases that also carry the signed mode in `sm`.
struct SignedModeName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return source_case_name(std::string(info.param.source) + (info.param.sm ? " signed" : ""), info.index);
  }
};

// What failure messages (and ctest's list) show for a case: its source, and
// the signed mode when the case has one. Each case struct's PrintTo calls it.
template <typename Case>
void print_source_case(const Case& c, std::ostream* os) {
  *os << c.source;
  if constexpr (requires { c.sm; })
    if (c.sm) *os << " (signed)";
}

class VmFixture : public ::testing::Test {
 protected:
  VmFixture() : machine_(make_test_machine()), m(*machine_) { m.host = &host; }

  // Assembles `source` at CODE and loads it as the machine's image in the
  // layout above (the fixture writes ".org CODE" before the source and
  // ".org IMAGE_END" with the area sizes after it). Loading rewrites memory
  // up to STACK and sets FP and SP to STACK and DSP to DATA_STACK; every other
  // register, CW, signed mode, the stack area and host blocks keep their
  // state, so a test sets memory and registers after loading. A source that
  // starts with a newline (a raw string) keeps its own line numbers in
  // diagnostics.
  const AssembledProgram& load(std::string_view source) {
    std::string text = ".org " + std::to_string(CODE);
    if (source.empty() || source.front() != '\n') text += '\n';
    text += source;
    text += "\n.org " + std::to_string(IMAGE_END) + "\n.zero_area " + std::to_string(STACK - IMAGE_END) +
            "\n.stack_area " + std::to_string(VM_SIZE - STACK) + "\n";
    program_ = load_program(m, text);
    EXPECT_EQ(m.image.stack_base, STACK);
    EXPECT_EQ(m.image.total_size, VM_SIZE);
    m.regs.set_d(reg::DSP, DATA_STACK);
    return program_;
  }
  // The address of a label of the loaded program.
  uint32_t at(const std::string& label) const { return program_.at(label); }

  // Runs from `start` with a budget.
  ExecResult run(uint32_t start = CODE, uint64_t budget = 100000) {
    m.regs.set_d(reg::PC, start);
    return vm_execute_bounded(m, budget);
  }
  // Runs from CODE and expects the run to halt.
  ExecResult run_to_halt() {
    const ExecResult r = run();
    EXPECT_EQ(r.status, ExecStatus::Halted);
    return r;
  }
  // Executes the one instruction at CODE; returns the address it continues at.
  uint32_t step() {
    const ExecResult r = run(CODE, 1);
    EXPECT_EQ(r.status, ExecStatus::BudgetExhausted);
    return m.regs.d(reg::PC);
  }

  uint8_t* vm(uint32_t address) { return m.memory.at(address); }
  uint32_t m32(uint32_t address) { return m.memory.load<uint32_t>(address); }

  std::unique_ptr<Machine> machine_;
  Machine& m;
  RecordingMachineHost host;
  AssembledProgram program_;
};

}  // namespace orva::test
