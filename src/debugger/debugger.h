// The debugging console of `orva --debug GAME`. It runs every event of the
// image in place of the plain instruction loop, through the machine's
// bounded-execution entry point: whole runs at full speed while only events
// can stop it, one instruction at a time while a code, service or memory
// breakpoint is set or the user steps. The machine is stopped before the
// first instruction of the first event; at a stop the console reads
// commands (see `help`) from its input and answers on its output, while the
// window, its input and the script player go on as usual on the main thread.
//
// Everything here runs on the VM thread, inside the run being debugged,
// apart from the input reader (console_input.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "debugger/console_input.h"
#include "shell/runtime_host.h"

namespace orva {

struct Runtime;

class Debugger final : public EventRunner {
 public:
  // Reads commands from `in`, writes to `out`; `echo` repeats each command
  // after the prompt (for input that is not a terminal).
  Debugger(Runtime& rt, std::FILE* in, std::FILE* out, bool echo);

  ExecResult run_event(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3) override;

 private:
  enum class Kind : uint8_t { Event, Code, Service, Write };
  struct Breakpoint {
    int id;
    Kind kind;
    uint32_t value;             // event code, address, service number, first byte
    uint32_t length;            // Write: bytes watched
    std::vector<uint8_t> seen;  // Write: the bytes as last seen
  };
  enum class Mode : uint8_t { Continue, Step, Next };

  bool single_stepping() const;
  // Shows why the machine stopped and reads commands until one resumes it.
  void stop(Machine& m, const std::string& reason);
  // Runs one command; true when it resumes the machine.
  bool command(Machine& m, const std::string& line);
  void add_breakpoint(Machine& m, const std::vector<std::string>& words);
  // Whether `length` bytes from `address` lie in VM memory; says so when not.
  bool inside_memory(const Machine& m, uint64_t address, uint64_t length);
  void detach();
  // The first watched range whose bytes changed, described; refreshes all.
  std::string changed_watch(const Machine& m);
  void say(const std::string& text);

  Runtime& rt_;
  ConsoleInput input_;
  std::FILE* out_;
  bool echo_;
  std::vector<Breakpoint> breakpoints_;
  int next_id_ = 1;
  bool detached_ = false;
  bool stop_at_next_event_ = true;
  Mode mode_ = Mode::Continue;
  uint64_t steps_left_ = 0;
  uint32_t next_pc_ = 0, next_sp_ = 0, next_dsp_ = 0;
};

}  // namespace orva
