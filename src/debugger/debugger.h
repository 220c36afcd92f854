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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "asm/source_map.h"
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
  // A code breakpoint's condition: REGISTER OP VALUE.
  struct Condition {
    std::string reg, op;
    int64_t value = 0;
    std::string text;  // as typed, for `breaks`
  };
  struct Breakpoint {
    int id;
    Kind kind;
    uint32_t value;             // event code, address, service number, first byte
    uint32_t length;            // Write: bytes watched
    std::vector<uint8_t> seen;  // Write: the bytes as last seen
    std::optional<Condition> condition;
  };
  enum class Mode : uint8_t { Continue, Step, Next, Finish };
  using Words = std::vector<std::string>;
  // One console command: its name, a short alias, how it is written, what it
  // does, and the member that runs it (true when it resumes the machine).
  struct Command {
    const char* name;
    const char* alias;  // "" when none
    const char* usage;
    const char* help;
    bool (Debugger::*run)(Machine& m, const Words& words);
  };
  static const std::vector<Command>& commands();
  static std::string help_text();
  // "expected: USAGE, USAGE" for the commands of that name.
  static std::string expected(const std::string& name);

  bool single_stepping() const;
  // Shows why the machine stopped and reads commands until one resumes it.
  void stop(Machine& m, const std::string& reason);
  // Runs one command; true when it resumes the machine.
  bool command(Machine& m, const std::string& line);
  void add_breakpoint(Machine& m, const std::vector<std::string>& words);

  bool run_continue(Machine& m, const Words& w);
  bool run_step(Machine& m, const Words& w);
  bool run_next(Machine& m, const Words& w);
  bool run_finish(Machine& m, const Words& w);
  bool run_quit(Machine& m, const Words& w);
  bool run_break(Machine& m, const Words& w);
  bool run_breaks(Machine& m, const Words& w);
  bool run_delete(Machine& m, const Words& w);
  bool run_regs(Machine& m, const Words& w);
  bool run_print(Machine& m, const Words& w);
  bool run_dump(Machine& m, const Words& w);
  bool run_disas(Machine& m, const Words& w);
  bool run_list(Machine& m, const Words& w);
  bool run_backtrace(Machine& m, const Words& w);
  bool run_queue(Machine& m, const Words& w);
  bool run_blocks(Machine& m, const Words& w);
  bool run_bitmaps(Machine& m, const Words& w);
  bool run_help(Machine& m, const Words& w);

  // The source map beside the image, read at the first event.
  void load_map();
  // An address: a number, LABEL, LABEL+N or FILE:LINE (with the map); says
  // why when the word names none.
  std::optional<uint32_t> location(const std::string& word, bool say_why = true);
  // "  ; on_tick+0x6 (main.zbs:12)" for an address the map knows, else "".
  std::string where(uint32_t address) const;
  // The instruction's line with where it is.
  std::string instruction_line(const Machine& m, uint32_t address) const;
  static std::optional<Condition> parse_condition(const Machine& m, const std::string& text);
  bool condition_holds(const Machine& m, const Condition& c) const;
  // The lines of a source file the map names (read once), or nullptr.
  const std::vector<std::string>* source_lines(const std::string& file);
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
  uint32_t finish_sp_ = 0;  // Finish: a return that takes SP below this ends it
  uint32_t run_sp_ = 0;     // SP when the current run started (the bottom of `bt`)
  bool map_loaded_ = false;
  std::optional<asm_tool::SourceMap> map_;
  std::map<std::string, std::vector<std::string>> sources_;
};

}  // namespace orva
