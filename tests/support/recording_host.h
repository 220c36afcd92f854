// A MachineHost for machine-level tests: it records every service call (with
// the PC and a copy of the registers it names), message, debug-log line,
// presentation-hold change and quit request, and can run a hook for service
// calls so that a test can play the part of a service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vm/machine.h"

namespace orva::test {

class RecordingMachineHost : public MachineHost {
 public:
  struct ServiceCall {
    uint8_t number;
    uint32_t pc;  // D[0C] at the call: the address of the service instruction
  };

  void service_call(Machine& m, uint8_t number) override {
    service_calls.push_back({number, m.regs.d(reg::PC)});
    if (on_service) on_service(m, number);
  }
  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void debug_log(std::string_view line) override { log_lines.emplace_back(line); }
  void set_presentation_hold(bool hold) override { hold_changes.push_back(hold); }
  void quit_requested() override { ++quit_requests; }

  std::vector<ServiceCall> service_calls;
  std::vector<std::string> messages;
  std::vector<std::string> log_lines;
  std::vector<bool> hold_changes;
  int quit_requests = 0;
  std::function<void(Machine&, uint8_t)> on_service;
};

}  // namespace orva::test
