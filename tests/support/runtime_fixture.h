// A runtime for service tests: a Runtime with a small loaded image, the
// service table every subsystem fills (build_service_table), and a machine
// host that dispatches service calls the way opcode 250 does and records the
// messages shown and the debug-log lines written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shell/owned_runtime.h"
#include "support/assembled_program.h"

namespace orva::test {

// The MachineHost of a test: service calls go to dispatch_service; message
// boxes and log lines are recorded instead of shown.
class ServiceTestHost : public MachineHost {
 public:
  explicit ServiceTestHost(Runtime& rt) : rt_(rt) {}

  void service_call(Machine& m, uint8_t number) override;
  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void debug_log(std::string_view line) override { log_lines.emplace_back(line); }
  void set_presentation_hold(bool hold) override { presentation_hold = hold; }
  void quit_requested() override { ++quit_requests; }

  std::vector<std::string> messages;
  std::vector<std::string> log_lines;
  bool presentation_hold = false;
  int quit_requests = 0;

 private:
  Runtime& rt_;
};

class RuntimeFixture : public ::testing::Test {
 protected:
  // Bytes of VM memory after the 20-byte header: a zero area of this size
  // and a stack area of STACK_AREA bytes.
  static constexpr uint32_t ZERO_AREA = 1u << 20;
  static constexpr uint32_t STACK_AREA = 1u << 16;

  RuntimeFixture();
  ~RuntimeFixture() override;

  Runtime& runtime() { return *rt_; }
  Machine& machine() { return rt_->machine; }
  RegisterFile& regs() { return rt_->machine.regs; }
  ServiceTestHost& host() { return host_; }

  // Writes the image version into the header in VM memory, where the image
  // version tests read it.
  void set_image_version(uint8_t major, uint8_t minor);

  // Assembles `source` and loads it as the image (replacing the fixture's
  // own); the host and the service table stay in place. Loading resets the
  // block count to 1, so load before allocating blocks.
  const AssembledProgram& load(std::string_view source);
  // Runs the loaded program from `label` until it halts or the budget of
  // instructions runs out.
  ExecResult run(const std::string& label, uint64_t budget = 1'000'000);

  // Runs service `n` as opcode 250 would, through the machine host.
  void call(uint8_t n);
  // Runs host_extended (service 98) with B[EF] = sub.
  void call_extended(uint8_t sub);

  // Rows a test adds to (or overrides in) the table.
  void set_service(uint8_t n, ServiceFn fn) { rt_->services.set(n, fn); }
  void set_extended(uint8_t sub, ServiceFn fn) { rt_->services.set_extended(sub, fn); }

  // Host address of a VM address (inside the image's memory).
  uint8_t* vm(uint32_t address) { return rt_->machine.memory.at(address); }
  // Writes a text and its ending 0 byte at a VM address.
  void put_vm_text(uint32_t address, std::string_view text);
  // The text at a VM address, up to its 0 byte.
  std::string vm_text(uint32_t address);

  // A new block of `size` bytes, filled with `fill`; returns its index.
  uint32_t new_block(uint32_t size, uint8_t fill = 0);
  // The same through the block services, as an image asks: the index (or
  // the service's failure result) from block_alloc, and block_free.
  uint32_t call_block_alloc(uint32_t size);
  void call_block_free(uint32_t index);
  uint8_t* block(uint32_t index) { return rt_->machine.blocks.entry(index).data.get(); }

 private:
  std::unique_ptr<OwnedRuntime> rt_;
  ServiceTestHost host_;
  AssembledProgram program_;
};

}  // namespace orva::test
