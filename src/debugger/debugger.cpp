/*
 * Runs the events of the machine under a command console and decides when control passes to the
 * user. run_event sets an event up, then loops: at full speed it executes large chunks and looks
 * for a pause request between them; otherwise it tests the stop conditions, runs one instruction
 * and looks for changed memory. stop() prints the reason and feeds input lines to command(), which
 * finds a handler in the commands() table; a handler that returns true ends the stop. Resuming
 * handlers leave their wish in mode_ and its companion fields, which the loop reads on its next
 * pass. Breakpoints can change during a stop, so the loop asks single_stepping() afresh each time
 * round.
 */
#include "debugger/debugger.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "debugger/debug_views.h"
#include "files/file_system.h"
#include "graphics/graphics_state.h"
#include "runtime/runtime.h"
#include "vm/event_codes.h"
#include "vm/instruction_table.h"
#include "vm/machine.h"

namespace orva {

namespace {

// Instructions a full-speed run executes between looks at the pause flag.
constexpr uint64_t CHUNK = 1u << 20;

// Splits at whitespace; several blanks in a row give no empty words, and a blank line gives an
// empty list, which command() ignores.
std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Why a number does not name an event or a service: the range that does.
std::string no_such(const std::string& what, const std::string& word) {
  std::string line = "no " + what + " " + word;
  // The range helps only someone who typed a number; a misspelt name gets the short line.
  if (!parse_console_number(word)) return line + "\n";
  if (what == "event") {
    return line + " (event codes run from " + std::to_string(EV_ACTIVATE) + " to " + std::to_string(EV_QUIT) +
           " in steps of 4)\n";
  }
  return line + " (services are numbered 0 to " + std::to_string(last_service_number()) + ")\n";
}

// "write to 00000124..00000127"
std::string watched_range(uint32_t first, uint32_t length) {
  // The end is inclusive, hence the - 1: four bytes from 0x124 print as 00000124..00000127.
  char buf[48];
  std::snprintf(buf, sizeof buf, "write to %08x..%08x", first, first + length - 1);
  return buf;
}

}  // namespace

Debugger::Debugger(Runtime& rt, std::FILE* in, std::FILE* out, bool echo)
    : rt_(rt), input_(in), out_(out), echo_(echo) {}

// The flush matters for the prompt, which has no newline and could otherwise sit in the buffer
// while the console waits for input.
void Debugger::say(const std::string& text) {
  std::fputs(text.c_str(), out_);
  std::fflush(out_);
}

// Chooses between the two speeds of run_event. Event breakpoints do not count, because they are
// tested once, before the first instruction; the other kinds need a look at each instruction.
bool Debugger::single_stepping() const {
  if (detached_) return false;
  if (mode_ != Mode::Continue) return true;
  for (const Breakpoint& b : breakpoints_) {
    if (b.kind != Kind::Event) return true;
  }
  return false;
}

// Nothing sets detached_ back, so from here on events run at full speed. The list and the mode are
// cleared too, so a run in progress drops its pending step and stops no more.
void Debugger::detach() {
  detached_ = true;
  breakpoints_.clear();
  mode_ = Mode::Continue;
  stop_at_next_event_ = false;
}

// Compares each watched range with the copy in `seen`. Only the first change is described, but the
// loop goes on to refresh the other copies; otherwise one write touching two ranges would stop the
// machine again after the next instruction.
std::string Debugger::changed_watch(const Machine& m) {
  std::string found;
  for (Breakpoint& b : breakpoints_) {
    if (b.kind != Kind::Write) continue;
    const uint8_t* now = m.memory.at(b.value);
    if (std::equal(b.seen.begin(), b.seen.end(), now)) continue;
    if (found.empty()) {
      // The first 16 bytes before and after.
      std::string was, is;
      char byte[8];
      for (uint32_t k = 0; k < b.length && k < 16; ++k) {
        std::snprintf(byte, sizeof byte, " %02x", b.seen[k]);
        was += byte;
        std::snprintf(byte, sizeof byte, " %02x", now[k]);
        is += byte;
      }
      found = "breakpoint " + std::to_string(b.id) + ": " + watched_range(b.value, b.length) + "\n  was" + was +
              "\n  now" + is + "\n";
    }
    // The copy is renewed whether or not this range was the one described, so each change is
    // noticed once.
    b.seen.assign(now, now + b.length);
  }
  return found;
}

ExecResult Debugger::run_event(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  load_map();
  // The run starts as usual, but not one instruction is executed yet.
  vm_run_event_bounded(m, code, p1, p2, p3, 0);
  // Taken before the first instruction, so it marks the bottom of this run's stack for
  // run_backtrace.
  run_sp_ = m.regs.d(reg::SP);
  changed_watch(m);           // what the last run left is the start
  bool resumed_here = false;  // the instruction at PC runs without a second stop there
  if (!detached_) {
    bool event_break = false;
    for (const Breakpoint& b : breakpoints_) event_break |= b.kind == Kind::Event && b.value == code;
    // If an earlier term is already true, the pause request is not looked at here; stop() discards
    // it, so one request cannot cause two stops.
    if (stop_at_next_event_ || event_break || input_.take_pause()) {
      char buf[96];
      std::snprintf(buf, sizeof buf, " p1=%d p2=%d p3=%d\n", p1, p2, p3);
      stop(m, "event " + event_label(code) + buf);
      resumed_here = true;
    }
  }
  ExecResult r;
  // r.instructions covers just the latest bounded call, so the total is summed here and put into
  // the result at the end.
  uint64_t executed = 0;
  for (;;) {
    if (!single_stepping()) {
      r = vm_execute_bounded(m, CHUNK);
      executed += r.instructions;
      // An exhausted budget means the event is still running; any other status ends the run.
      if (r.status != ExecStatus::BudgetExhausted) break;
      if (!detached_ && input_.take_pause()) {
        stop(m, "paused\n");
        resumed_here = true;
      }
      continue;
    }
    const uint32_t pc = m.regs.d(reg::PC);
    // Decides whether to stop before the instruction at PC. After a stop at this same place the
    // tests are skipped once, or `continue` from a breakpoint would stop on it again without
    // moving.
    if (!resumed_here) {
      std::string reason;
      const uint16_t word = m.memory.load<uint16_t>(pc);
      // The loop only collects a reason and leaves stopping until after it: commands read in
      // stop() may add or delete breakpoints, which would invalidate the iteration.
      for (const Breakpoint& b : breakpoints_) {
        if (!reason.empty()) break;
        if (b.kind == Kind::Code && b.value == pc && (!b.condition || condition_holds(m, *b.condition)))
          reason = "breakpoint " + std::to_string(b.id) + "\n";
        // A service call has 250 in the high byte and the service number in the low one: service
        // 36 is the word 250 * 256 + 36 = 64036.
        if (b.kind == Kind::Service && (word >> 8) == 250 && (word & 0xFF) == b.value) {
          reason =
              "breakpoint " + std::to_string(b.id) + ": service " + service_label(static_cast<uint8_t>(b.value)) + "\n";
        }
      }
      // A single space means "stop, but with nothing to explain", as opposed to the empty string,
      // which means no stop. It is turned into an empty text before stop() prints it.
      if (reason.empty() && mode_ == Mode::Step && steps_left_ == 0) reason = " ";
      // PC alone is not enough: in a recursive routine a deeper call can return to the same
      // address. SP and DSP must also be back at the values they had before the call.
      if (reason.empty() && mode_ == Mode::Next && pc == next_pc_ && m.regs.d(reg::SP) == next_sp_ &&
          m.regs.d(reg::DSP) == next_dsp_) {
        reason = " ";
      }
      if (reason.empty() && input_.take_pause()) reason = "paused\n";
      if (!reason.empty()) {
        stop(m, reason == " " ? std::string() : reason);
        // A command such as `continue` may have removed the need to single-step, so the loop goes
        // back to the fast branch. Otherwise the instruction at pc runs below without another
        // test.
        if (!single_stepping()) continue;
      }
    }
    resumed_here = false;
    const uint32_t stepped = pc;
    // Read before execution, because afterwards PC has moved on and the instruction may have
    // written to memory.
    const Flow flow = instruction_flow(m.memory.load<uint16_t>(pc), m.memory.load<uint8_t>(VERSION_MAJOR_ADDRESS));
    r = vm_execute_bounded(m, 1);
    executed += r.instructions;
    if (mode_ == Mode::Step && steps_left_ > 0) --steps_left_;
    // Ends `finish` at a return that takes SP below its value when the command was given. With
    // finish_sp_ 0x200, an inner return that brings SP back to 0x200 does not count, while one
    // that leaves it at 0x1fc does.
    if (mode_ == Mode::Finish && flow == Flow::RETURN && m.regs.d(reg::SP) < finish_sp_ &&
        r.status == ExecStatus::BudgetExhausted) {
      mode_ = Mode::Step;  // stop in the caller, after its call
      // With no steps left, the next pass stops before it executes anything in the caller.
      steps_left_ = 0;
    }
    std::string write = changed_watch(m);
    // The change belongs to the instruction just executed, so its saved address is used; PC
    // already points to the next one.
    if (!write.empty()) write += "  by " + instruction_line(m, stepped) + "\n";
    if (r.status != ExecStatus::BudgetExhausted) {
      // The run is over and there is no instruction left to stop before, so the change is only
      // reported.
      if (!write.empty()) say(write);
      break;
    }
    if (!write.empty()) {
      stop(m, write);
      // The user has just been shown the instruction at the new PC, so a breakpoint there must not
      // stop a second time.
      resumed_here = true;
    }
  }
  m.image.saved_fp = m.regs.d(reg::FP);
  m.image.saved_sp = m.regs.d(reg::SP);
  if (!detached_ && mode_ != Mode::Continue) {
    // Stepping off the end of a run: the next event stops at its start.
    say(std::string("event ") + event_label(code) + (r.status == ExecStatus::Quit ? " quit" : " halted") +
        " with result " + std::to_string(r.result) + "\n");
    // Unused steps are not carried over: `step 100` in an event that ends after 40 instructions
    // stops at the start of the next event, and the other 60 are dropped.
    mode_ = Mode::Continue;
    stop_at_next_event_ = true;
  } else {
    stop_at_next_event_ = false;
  }
  // Replaces the count of the last bounded call with the total for the whole event.
  r.instructions = executed;
  return r;
}

// Holds the machine until a command resumes it or the input ends. `reason` must bring its own
// newline, as the instruction line follows directly; an empty reason prints that line alone.
void Debugger::stop(Machine& m, const std::string& reason) {
  stop_at_next_event_ = false;
  input_.take_pause();  // the machine is stopped already
  say(reason + instruction_line(m, m.regs.d(reg::PC)) + "\n");
  for (;;) {
    say("(orva) ");
    const std::optional<std::string> line = input_.next_line();
    if (!line) {
      // The input has ended: the game goes on without the console.
      say("\n");
      detach();
      return;
    }
    if (echo_) say(*line + "\n");
    if (command(m, *line)) return;
  }
}

// The sum is made in 64 bits so that it cannot wrap for 32-bit addresses: 0xfffffffe plus 4 gives
// 0x100000002, not 2. A range that ends exactly at the memory size still fits.
bool Debugger::inside_memory(const Machine& m, uint64_t address, uint64_t length) {
  const uint64_t size = m.memory.size();
  if (address + length <= size) return true;
  using ull = unsigned long long;
  char where[48], buf[112];
  if (length == 1)
    std::snprintf(where, sizeof where, "%08llx", static_cast<ull>(address));
  else
    std::snprintf(where, sizeof where, "%08llx..%08llx", static_cast<ull>(address),
                  static_cast<ull>(address + length - 1));
  std::snprintf(buf, sizeof buf, "%s is beyond VM memory (00000000..%08llx)\n", where,
                static_cast<ull>(size ? size - 1 : 0));
  say(buf);
  return false;
}

// Builds one breakpoint from the words of a `break` or `watch` command and adds it only when
// everything has parsed. A refused command leaves the list and the numbering as they were.
void Debugger::add_breakpoint(Machine& m, const std::vector<std::string>& w) {
  Breakpoint b{next_id_, Kind::Code, 0, 0, {}, std::nullopt};
  std::string what;
  if (w[0] == "watch") {
    // The lookup stays quiet because the usage line below serves as the message for a bad address
    // too.
    const auto address = w.size() >= 2 ? location(w[1], false) : std::nullopt;
    const auto length = w.size() >= 3 ? parse_console_number(w[2]) : std::optional<uint64_t>(4);
    if (!address || !length || *length == 0 || *length > 4096 || w.size() > 3) {
      say("expected: watch ADDRESS [LENGTH] (1 to 4096 bytes)\n");
      return;
    }
    // Must come before the pointer is taken: the copy below, and later changed_watch, read the
    // whole range through it without another check.
    if (!inside_memory(m, *address, *length)) return;
    b.kind = Kind::Write;
    b.value = static_cast<uint32_t>(*address);
    b.length = static_cast<uint32_t>(*length);
    const uint8_t* now = m.memory.at(b.value);
    // The current bytes are the starting point, so writes made before the command do not trigger
    // the breakpoint.
    b.seen.assign(now, now + b.length);
    what = watched_range(b.value, b.length);
  } else if (w.size() == 3 && w[1] == "event") {
    const auto code = parse_event(w[2]);
    if (!code) {
      say(no_such("event", w[2]));
      return;
    }
    b.kind = Kind::Event;
    b.value = *code;
    what = "event " + event_label(*code);
  } else if (w.size() == 3 && w[1] == "service") {
    const auto number = parse_service(w[2]);
    if (!number) {
      say(no_such("service", w[2]));
      return;
    }
    b.kind = Kind::Service;
    b.value = *number;
    what = "service " + service_label(*number);
  } else if ((w.size() == 2 && location(w[1], false)) || (w.size() >= 4 && w[2] == "if")) {
    const auto address = location(w[1]);
    if (!address || !inside_memory(m, *address, 1)) return;
    b.value = *address;
    what = instruction_line(m, b.value);
    if (w.size() >= 4) {
      std::string text;
      // The words are joined without blanks, so "D[3C] == 5" and "D[3C]==5" both reach
      // parse_condition as the same text.
      for (size_t i = 3; i < w.size(); ++i) text += w[i];
      const std::optional<Condition> c = parse_condition(m, text);
      if (!c) {
        say("expected: break LOCATION if REGISTER OP NUMBER (OP: == != < > <= >=; a register as print takes it)\n");
        return;
      }
      what += " if " + c->text;
      b.condition = c;
    }
  } else if (w.size() == 2 && map_ && !parse_console_number(w[1])) {
    location(w[1]);  // says why it names nothing
    return;
  } else {
    say(expected("break"));
    return;
  }
  // Numbers only go up, so a deleted breakpoint's number is not given out again.
  ++next_id_;
  breakpoints_.push_back(std::move(b));
  say("breakpoint " + std::to_string(breakpoints_.back().id) + ": " + what + "\n");
}

// The one list behind command lookup, usage messages and help. `break` has a row for each form:
// lookup takes the first match, so rows of the same name must share a handler, while expected()
// and help_text() show all their usages.
const std::vector<Debugger::Command>& Debugger::commands() {
  static const std::vector<Command> table = {
      {"break", "b", "break event NAME|CODE", "stop when an event starts (EV_CHAR, CHAR, 104)", &Debugger::run_break},
      {"break", "b", "break LOCATION [if COND]",
       "stop before the instruction at LOCATION (ADDRESS, LABEL[+N], FILE:LINE); COND: REG OP N, e.g. D[3C] == 5",
       &Debugger::run_break},
      {"break", "b", "break service NAME|N", "stop before a service call (FILL_RECT, SVC_BLIT, 36)",
       &Debugger::run_break},
      {"watch", "", "watch LOCATION [LENGTH]",
       "stop after an instruction changes those bytes of VM memory (4 unless given)", &Debugger::run_break},
      {"breaks", "", "breaks", "list breakpoints", &Debugger::run_breaks},
      {"delete", "d", "delete [N]", "delete breakpoint N, or all", &Debugger::run_delete},
      {"step", "s", "step [N]", "one (or N) instructions", &Debugger::run_step},
      {"next", "n", "next", "one instruction; a call runs through to its return", &Debugger::run_next},
      {"finish", "", "finish", "run until the current call returns", &Debugger::run_finish},
      {"continue", "c", "continue", "run until a breakpoint", &Debugger::run_continue},
      {"regs", "r", "regs", "registers: SEG0 SEG1 SEG2 PC FP SP DSP CW and the event registers", &Debugger::run_regs},
      {"print", "p", "print REG", "one register: a name, rHH or B/W/D/Q/F/G[HH]", &Debugger::run_print},
      {"dump", "x", "dump LOCATION [LENGTH]", "VM memory (BLOCK:OFFSET for a host block)", &Debugger::run_dump},
      {"disas", "", "disas [LOCATION] [COUNT]", "instructions (from PC unless given)", &Debugger::run_disas},
      {"list", "l", "list [LOCATION]", "the source lines around PC (with the source map)", &Debugger::run_list},
      {"bt", "", "bt", "the call chain, innermost first", &Debugger::run_backtrace},
      {"queue", "", "queue", "the event queue", &Debugger::run_queue},
      {"blocks", "", "blocks", "the block table", &Debugger::run_blocks},
      {"bitmaps", "", "bitmaps", "the bitmap table", &Debugger::run_bitmaps},
      {"quit", "q", "quit", "end the game (its EV_QUIT runs without stops)", &Debugger::run_quit},
      {"help", "h", "help", "this list", &Debugger::run_help},
  };
  return table;
}

std::string Debugger::expected(const std::string& name) {
  std::string out;
  for (const Command& c : commands())
    if (name == c.name) out += (out.empty() ? "expected: " : ", ") + std::string(c.usage);
  return out + "\n";
}

std::string Debugger::help_text() {
  std::string out;
  char buf[256];
  for (const Command& c : commands()) {
    // A usage longer than 26 characters pushes its help text to the right; a whole line beyond 255
    // characters would be cut.
    std::snprintf(buf, sizeof buf, "%-26s %s\n", c.usage, c.help);
    out += buf;
  }
  return out +
         "A \"pause\" line stops a running machine. Numbers: decimal, or hexadecimal after 0x. Labels and FILE:LINE "
         "need the source map zbasm writes beside main.zb.\n";
}

// Names and aliases must match exactly, case included. An empty line does nothing; it does not
// repeat the last command.
bool Debugger::command(Machine& m, const std::string& line) {
  const Words w = split(line);
  if (w.empty()) return false;
  for (const Command& c : commands()) {
    if (w[0] == c.name || (*c.alias && w[0] == c.alias)) return (this->*c.run)(m, w);
  }
  say("unknown command " + w[0] + " (help lists them)\n");
  return false;
}

// Sets only the mode: while a code, service or write breakpoint exists, the run still goes one
// instruction at a time.
bool Debugger::run_continue(Machine&, const Words&) {
  mode_ = Mode::Continue;
  return true;
}

bool Debugger::run_step(Machine&, const Words& w) {
  const auto n = w.size() >= 2 ? parse_console_number(w[1]) : std::optional<uint64_t>(1);
  if (!n || *n == 0) {
    say(expected("step"));
    return false;
  }
  mode_ = Mode::Step;
  // The instruction at PC counts as the first: with 1, run_event executes it, lowers the count to
  // 0 and stops before the next.
  steps_left_ = *n;
  return true;
}

// Anything but a call is a plain single step. For a call it notes where execution continues and
// the stack pointers as they are now: a 6-byte call at 0x100 sets next_pc_ to 0x106.
bool Debugger::run_next(Machine& m, const Words&) {
  const uint32_t pc = m.regs.d(reg::PC);
  const InstructionLine ins = instruction_at(m, pc);
  if (!ins.is_call) {
    mode_ = Mode::Step;
    steps_left_ = 1;
    return true;
  }
  mode_ = Mode::Next;
  next_pc_ = pc + ins.length;
  next_sp_ = m.regs.d(reg::SP);
  next_dsp_ = m.regs.d(reg::DSP);
  return true;
}

bool Debugger::run_finish(Machine& m, const Words&) {
  mode_ = Mode::Finish;
  finish_sp_ = m.regs.d(reg::SP);
  return true;
}

bool Debugger::run_quit(Machine& m, const Words&) {
  // Comes first so that the rest of this run and the events that follow, EV_QUIT among them, meet
  // no stops.
  detach();
  m.host->quit_requested();
  say("quitting\n");
  return true;
}

bool Debugger::run_break(Machine& m, const Words& w) {
  if (w.size() < 2) {
    say(expected("break"));
    return false;
  }
  Words words = w;
  if (words[0] == "b") words[0] = "break";
  add_breakpoint(m, words);
  return false;
}

// `value` is 32 bits wide for all kinds; the casts bring it back to the width parse_event or
// parse_service delivered.
bool Debugger::run_breaks(Machine&, const Words&) {
  if (breakpoints_.empty()) say("no breakpoints\n");
  for (const Breakpoint& b : breakpoints_) {
    std::string what;
    char buf[64];
    switch (b.kind) {
      case Kind::Event: what = "event " + event_label(static_cast<uint16_t>(b.value)); break;
      case Kind::Code:
        std::snprintf(buf, sizeof buf, "code %08x", b.value);
        what = buf + where(b.value);
        if (b.condition) what += " if " + b.condition->text;
        break;
      case Kind::Service: what = "service " + service_label(static_cast<uint8_t>(b.value)); break;
      case Kind::Write: what = watched_range(b.value, b.length); break;
    }
    say("breakpoint " + std::to_string(b.id) + ": " + what + "\n");
  }
  return false;
}

// Without a number it clears the whole list. A word that is not a number matches no breakpoint and
// gets the same answer as an unknown number.
bool Debugger::run_delete(Machine&, const Words& w) {
  if (w.size() == 1) {
    breakpoints_.clear();
    say("all breakpoints deleted\n");
    return false;
  }
  const auto id = parse_console_number(w[1]);
  const auto it = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                               [&](const Breakpoint& b) { return id && b.id == static_cast<int>(*id); });
  if (it == breakpoints_.end()) {
    say("no breakpoint " + w[1] + "\n");
    return false;
  }
  breakpoints_.erase(it);
  say("breakpoint " + w[1] + " deleted\n");
  return false;
}

bool Debugger::run_regs(Machine& m, const Words&) {
  say(show_registers(m));
  return false;
}

bool Debugger::run_print(Machine& m, const Words& w) {
  if (w.size() != 2) {
    say("expected: print REGISTER\n");
    return false;
  }
  std::string error;
  const std::string value = show_register(m, w[1], error);
  say((value.empty() ? error : value) + "\n");
  return false;
}

bool Debugger::run_dump(Machine& m, const Words& w) {
  uint32_t block = 0;
  std::string where_text = w.size() >= 2 ? w[1] : std::string();
  std::optional<uint64_t> address;
  // A colon means a host block only when a number stands before it: "2:0x10" is offset 16 of block
  // 2, while "main.zbs:12" goes to location(). Plain addresses are passed on with block 0.
  if (const size_t colon = where_text.find(':');
      colon != std::string::npos && parse_console_number(where_text.substr(0, colon))) {
    block = static_cast<uint32_t>(*parse_console_number(where_text.substr(0, colon)));
    address = parse_console_number(where_text.substr(colon + 1));
  } else if (!where_text.empty()) {
    address = location(where_text, false);
  }
  const auto length = w.size() >= 3 ? parse_console_number(w[2]) : std::optional<uint64_t>(64);
  if (!address || !length || w.size() > 3) {
    say("expected: dump ADDRESS [LENGTH] or dump BLOCK:OFFSET [LENGTH]\n");
    return false;
  }
  say(dump_memory(m, block, static_cast<uint32_t>(*address), static_cast<uint32_t>(*length)));
  return false;
}

bool Debugger::run_disas(Machine& m, const Words& w) {
  const auto address = w.size() >= 2 ? location(w[1], false) : std::optional<uint32_t>(m.regs.d(reg::PC));
  const auto count = w.size() >= 3 ? parse_console_number(w[2]) : std::optional<uint64_t>(8);
  if (!address || !count || *count == 0 || *count > 1000 || w.size() > 3) {
    say("expected: disas [ADDRESS] [COUNT]\n");
    return false;
  }
  if (!inside_memory(m, *address, 1)) return false;
  if (!map_) {
    say(disassemble_at(m, *address, static_cast<int>(*count)));
    return false;
  }
  // With the map, each label heads the instructions it names.
  uint32_t at = *address;
  // Instructions differ in length, so the address advances by each one's own length. A label is
  // printed only if it lies exactly at an instruction's start, and several labels at one address
  // all appear.
  for (uint64_t i = 0; i < *count; ++i) {
    for (const asm_tool::SourceMap::Label& l : map_->labels)
      if (l.address == at) say(l.name + ":\n");
    const std::string line = disassemble_at(m, at, 1);
    say(line);
    at += instruction_at(m, at).length;
  }
  return false;
}

bool Debugger::run_list(Machine& m, const Words& w) {
  const auto address = w.size() >= 2 ? location(w[1]) : std::optional<uint32_t>(m.regs.d(reg::PC));
  if (!address) return false;
  const asm_tool::SourceMap::Line* line = map_ ? map_->line_at(*address) : nullptr;
  if (!line) {
    say(map_ ? "no source line for that address\n" : "no source map (zbasm writes main.zb.map beside main.zb)\n");
    return false;
  }
  const std::vector<std::string>* text = source_lines(line->file);
  if (!text) {
    say("cannot read " + line->file + "\n");
    return false;
  }
  const int first = std::max(1, line->line - 5);
  const int last = std::min(static_cast<int>(text->size()), line->line + 5);
  char buf[32];
  for (int n = first; n <= last; ++n) {
    std::snprintf(buf, sizeof buf, "%s%5d  ", n == line->line ? "=>" : "  ", n);
    say(buf + (*text)[n - 1] + "\n");
  }
  return false;
}

bool Debugger::run_backtrace(Machine& m, const Words&) {
  // The call stack grows upwards from where the run started; a word on it
  // that follows a 6-byte call is a return address.
  const uint32_t pc = m.regs.d(reg::PC);
  char buf[32];
  std::snprintf(buf, sizeof buf, "#0  %08x", pc);
  std::string out = buf + where(pc) + "\n";
  int frame = 1;
  const uint32_t sp = m.regs.d(reg::SP);
  // Scans from SP down to run_sp_, so words below this run's stack are not read. A word that does
  // not qualify moves the scan by one byte, since return addresses need not be aligned; a match
  // moves it past all four.
  for (uint32_t a = sp; a >= run_sp_ + 4 && a - 4 < m.memory.size();) {
    const uint32_t word = m.memory.load<uint32_t>(a - 4);
    // The check for at least 6 keeps word - 6 from wrapping round. What is printed is the call
    // itself, not the return address: 0x106 on the stack shows as 00000100.
    const bool returns_here = word >= 6 && word - 6 < m.memory.size() && instruction_at(m, word - 6).is_call &&
                              instruction_at(m, word - 6).length == 6;
    if (!returns_here) {
      --a;
      continue;
    }
    std::snprintf(buf, sizeof buf, "#%d  %08x", frame++, word - 6);
    out += buf + where(word - 6) + "\n";
    a -= 4;
  }
  say(out);
  return false;
}

bool Debugger::run_queue(Machine&, const Words&) {
  say(show_queue(rt_.vm.queue));
  return false;
}

bool Debugger::run_blocks(Machine& m, const Words&) {
  say(show_blocks(m.blocks));
  return false;
}

bool Debugger::run_bitmaps(Machine&, const Words&) {
  say(show_bitmaps(rt_.graphics.bitmaps));
  return false;
}

bool Debugger::run_help(Machine&, const Words&) {
  say(help_text());
  return false;
}

void Debugger::load_map() {
  if (map_loaded_) return;
  // Set before reading, so a map that fails to read is reported once and not again at each event.
  map_loaded_ = true;
  std::string error;
  map_ = asm_tool::read_source_map_file(rt_.files.folders.resource_folder + "main.zb.map", error);
  if (!error.empty()) say("the source map does not read: " + error + "\n");
}

// Numbers are tried first and work without a map. Callers that print their own usage line pass
// false for say_why.
std::optional<uint32_t> Debugger::location(const std::string& word, bool say_why) {
  if (const auto n = parse_console_number(word)) return static_cast<uint32_t>(*n);
  if (!map_) {
    if (say_why) say("no address " + word + " (labels and FILE:LINE need the source map main.zb.map)\n");
    return std::nullopt;
  }
  // The last colon separates the line number, so a path may contain colons itself.
  if (const size_t colon = word.rfind(':'); colon != std::string::npos) {
    const auto line = parse_console_number(word.substr(colon + 1));
    const auto at = line ? map_->line_address(word.substr(0, colon), static_cast<int>(*line)) : std::nullopt;
    if (!at && say_why) say("no code at " + word + "\n");
    return at;
  }
  // Without a sign the whole word is the label. The offset is decimal unless it starts with 0x:
  // with a label at 0x200, "+10" gives 0x20a and "+0x10" gives 0x210.
  const size_t sign = word.find_first_of("+-");
  std::optional<uint32_t> at = map_->label_address(word.substr(0, sign));
  if (at && sign != std::string::npos) {
    const auto offset = parse_console_number(word.substr(sign + 1));
    if (!offset)
      at.reset();
    else
      at = word[sign] == '+' ? *at + static_cast<uint32_t>(*offset) : *at - static_cast<uint32_t>(*offset);
  }
  if (!at && say_why) say("no label " + word + "\n");
  return at;
}

// Either half may be lacking: a name without a line gives "  ; on_tick+0x6", a line without a name
// "  ; (main.zbs:12)". Directories are cut from the file name.
std::string Debugger::where(uint32_t address) const {
  if (!map_) return {};
  const std::string name = map_->name_of(address);
  const asm_tool::SourceMap::Line* line = map_->line_at(address);
  if (name.empty() && !line) return {};
  std::string out = "  ; " + name;
  if (line) {
    const size_t slash = line->file.find_last_of('/');
    out += (name.empty() ? "" : " ") + std::string("(") +
           (slash == std::string::npos ? line->file : line->file.substr(slash + 1)) + ":" + std::to_string(line->line) +
           ")";
  }
  return out;
}

std::string Debugger::instruction_line(const Machine& m, uint32_t address) const {
  return instruction_at(m, address).text + where(address);
}

std::optional<Debugger::Condition> Debugger::parse_condition(const Machine& m, const std::string& text) {
  // REGISTER OP VALUE; the two-character operators are looked for first.
  for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
    const size_t at = text.find(op);
    if (at == std::string::npos || at == 0) continue;
    Condition c;
    c.reg = text.substr(0, at);
    c.op = op;
    const std::string value = text.substr(at + c.op.size());
    const bool negative = !value.empty() && value[0] == '-';
    const auto n = parse_console_number(negative ? value.substr(1) : value);
    // The register is looked up now, so that one which cannot be compared, such as F or G, is
    // refused when the breakpoint is set rather than silently failing to match later.
    if (!n || !register_number(m, c.reg)) return std::nullopt;
    c.value = negative ? -static_cast<int64_t>(*n) : static_cast<int64_t>(*n);
    c.text = c.reg + " " + c.op + " " + value;
    return c;
  }
  return std::nullopt;
}

// Compares as signed 64-bit numbers. A signed register holding -1 therefore equals -1 but not
// 0xffffffff, which parses as 4294967295. A register without a value makes the condition false.
bool Debugger::condition_holds(const Machine& m, const Condition& c) const {
  const std::optional<int64_t> v = register_number(m, c.reg);
  if (!v) return false;
  if (c.op == "==") return *v == c.value;
  if (c.op == "!=") return *v != c.value;
  if (c.op == "<") return *v < c.value;
  if (c.op == ">") return *v > c.value;
  if (c.op == "<=") return *v <= c.value;
  // Only ">=" is left, as parse_condition produces no other operators.
  return *v >= c.value;
}

const std::vector<std::string>* Debugger::source_lines(const std::string& file) {
  // An entry without lines records a file that could not be read or was empty, so the disk is not
  // tried again.
  if (auto it = sources_.find(file); it != sources_.end()) return it->second.empty() ? nullptr : &it->second;
  // The name zbasm was given, or the file of that name beside the image.
  std::ifstream in(file);
  if (!in) {
    const size_t slash = file.find_last_of('/');
    in.open(rt_.files.folders.resource_folder + (slash == std::string::npos ? file : file.substr(slash + 1)));
  }
  // Creates the entry even if neither place could be opened. Entries are not erased and std::map
  // does not move them, so the returned pointer stays valid when further files are read.
  std::vector<std::string>& lines = sources_[file];
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines.empty() ? nullptr : &lines;
}

}  // namespace orva
