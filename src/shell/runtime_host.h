// Binds the machine and the VM thread to the rest of the runtime: service
// calls go to the dispatcher, messages to the message box, the debug log to
// its file, QUIT to the VM thread's quit state, and the VM thread's flush,
// start and end steps to the shell. Screen changes the window left
// are applied before every run.
#pragma once

#include <chrono>
#include <string_view>

#include <cstdio>

#include "vm/machine.h"
#include "vm/vm_thread.h"

namespace orva {

struct Runtime;

// Runs the image for an event in place of the plain instruction loop (the
// debugger does, with --debug).
class EventRunner {
 public:
  virtual ~EventRunner() = default;
  virtual ExecResult run_event(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3) = 0;
};

class RuntimeHost final : public MachineHost, public VmThreadHost {
 public:
  explicit RuntimeHost(Runtime& rt) : rt_(rt) {}

  // Where opcode 124 writes its lines (standard error unless set).
  void set_debug_log(FILE* f) { debug_log_ = f; }
  // Logs each event run as it starts and as it ends, with its result,
  // instruction count, duration and the time since the trace began.
  void set_trace(FILE* f) {
    trace_ = f;
    trace_start_ = std::chrono::steady_clock::now();
  }
  void set_event_runner(EventRunner* runner) { runner_ = runner; }

  // MachineHost
  void service_call(Machine& m, uint8_t number) override;
  void show_message(std::string_view text) override;
  void debug_log(std::string_view line) override;
  void set_presentation_hold(bool hold) override;
  void quit_requested() override;

  // VmThreadHost
  int startup_stage() override;
  bool take_close_request() override;
  bool close_request_pending() override;
  uint16_t run_event(uint16_t code, int32_t p1, int32_t p2, int32_t p3) override;
  void flush_screen() override;
  void start_handled() override;
  void quit_finished() override;

 private:
  Runtime& rt_;
  FILE* debug_log_ = stderr;
  FILE* trace_ = nullptr;
  std::chrono::steady_clock::time_point trace_start_;
  EventRunner* runner_ = nullptr;
};

}  // namespace orva
