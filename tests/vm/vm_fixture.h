// A machine with a small VM memory, a recording host and an emitter that
// writes instructions word by word at a code address, for instruction tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "support/recording_host.h"
#include "vm/machine.h"

namespace orva::test {

inline constexpr uint32_t VM_SIZE = 0x40000;
inline constexpr uint32_t CODE = 0x1000;
inline constexpr uint32_t STACK = 0x20000;       // FP and SP at the start of a test
inline constexpr uint32_t DATA_STACK = 0x30000;  // DSP at the start of a test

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
// sentinel every test puts in CW before running.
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

class VmFixture : public ::testing::Test {
 public:  // the emitters chain through VmFixture&, so they are public
  VmFixture() : machine_(make_test_machine()), m(*machine_) { m.host = &host; }

  // ---- emission at `here` ----
  VmFixture& w(uint16_t v) {
    m.memory.store<uint16_t>(here, v);
    here += 2;
    return *this;
  }
  VmFixture& op(uint8_t opcode, uint8_t low = 0) { return w(static_cast<uint16_t>(opcode << 8 | low)); }
  VmFixture& d32(uint32_t v) { return w(static_cast<uint16_t>(v)).w(static_cast<uint16_t>(v >> 16)); }
  VmFixture& q64(uint64_t v) { return d32(static_cast<uint32_t>(v)).d32(static_cast<uint32_t>(v >> 32)); }
  VmFixture& lohi(uint8_t lo, uint8_t hi) { return w(static_cast<uint16_t>(hi << 8 | lo)); }
  VmFixture& halt() { return op(254, 3); }

  // Runs from `start` with a budget; CW starts at the sentinel unless a test set it.
  ExecResult run(uint32_t start = CODE, uint64_t budget = 100000) {
    m.regs.set_d(reg::PC, start);
    return vm_execute_bounded(m, budget);
  }
  // Appends HALT, runs, and expects the run to halt.
  ExecResult run_to_halt() {
    halt();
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
  uint32_t here = CODE;
};

}  // namespace orva::test
