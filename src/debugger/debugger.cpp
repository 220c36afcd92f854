/*
 * Runs the code of each event under the control of the console. run_event prepares the run without
 * executing anything, then executes it in large chunks or one instruction at a time, and calls
 * stop when there is a reason to halt. stop reads lines and hands them to command until one of
 * them resumes the machine; command answers through the mode, the step count and the return point
 * that the loop in run_event reads next. The breakpoints, the mode and the wish to stop at the
 * next event outlive a single run. After quit, or when the input ends, the debugger detaches and
 * later events run through without stops.
 */
#include "debugger/debugger.h"

#include <algorithm>
#include <sstream>

#include "debugger/debug_views.h"
#include "graphics/graphics_state.h"
#include "runtime/runtime.h"
#include "vm/event_codes.h"
#include "vm/machine.h"

namespace orva {

namespace {

// Instructions a full-speed run executes between looks at the pause flag.
constexpr uint64_t CHUNK = 1u << 20;

// Runs of blanks separate words and leave no empty ones, so a blank line gives an empty list,
// which command ignores.
std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

const char* const HELP =
    "break event NAME|CODE     stop when an event starts (EV_CHAR, CHAR, 104)\n"
    "break ADDRESS             stop before the instruction at ADDRESS\n"
    "break service NAME|N      stop before a service call (FILL_RECT, SVC_BLIT, 36)\n"
    "watch ADDRESS [LENGTH]    stop after an instruction changes those bytes of VM memory (4 unless given)\n"
    "breaks, delete [N]        list breakpoints; delete one, or all\n"
    "step [N], next            one (or N) instructions; next runs a call through to its return\n"
    "continue                  run until a breakpoint\n"
    "regs, print REG           registers: SEG0 SEG1 SEG2 PC FP SP DSP CW, rHH, B/W/D/Q/F/G[HH]\n"
    "dump ADDRESS [LENGTH]     VM memory (BLOCK:OFFSET for a host block)\n"
    "disas [ADDRESS] [COUNT]   instructions (from PC unless given)\n"
    "queue, blocks, bitmaps    the event queue, the block table, the bitmap table\n"
    "quit                      end the game (its EV_QUIT runs without stops)\n"
    "A \"pause\" line stops a running machine. Numbers: decimal, or hexadecimal after 0x.\n";

// Why a number does not name an event or a service: the range that does.
std::string no_such(const std::string& what, const std::string& word) {
  std::string line = "no " + what + " " + word;
  // A word that is not a number can only be a misspelt name, so the range is added for numbers
  // alone.
  if (!parse_console_number(word)) return line + "\n";
  if (what == "event") {
    return line + " (event codes run from " + std::to_string(EV_ACTIVATE) + " to " + std::to_string(EV_QUIT) +
           " in steps of 4)\n";
  }
  return line + " (services are numbered 0 to " + std::to_string(last_service_number()) + ")\n";
}

// "write to 00000124..00000127"
std::string watched_range(uint32_t first, uint32_t length) {
  char buf[48];
  // The end is inclusive, so length must be at least 1, which add_breakpoint sees to before it
  // stores a watch.
  std::snprintf(buf, sizeof buf, "write to %08x..%08x", first, first + length - 1);
  return buf;
}

}  // namespace

// Building input_ starts the reader, so lines that arrive before the first stop are kept and
// answered there in order.
Debugger::Debugger(Runtime& rt, std::FILE* in, std::FILE* out, bool echo)
    : rt_(rt), input_(in), out_(out), echo_(echo) {}

void Debugger::say(const std::string& text) {
  std::fputs(text.c_str(), out_);
  // The prompt ends without a newline, so it could stay in the buffer while the console waits for
  // input unless it is flushed.
  std::fflush(out_);
}

// Event breakpoints are tested once at the start of a run and need no stepping. Any other kind has
// to be checked around each instruction, so a single watch slows down the whole run until it is
// deleted.
bool Debugger::single_stepping() const {
  if (detached_) return false;
  if (mode_ != Mode::Continue) return true;
  for (const Breakpoint& b : breakpoints_) {
    if (b.kind != Kind::Event) return true;
  }
  return false;
}

// Clearing the breakpoints and the mode leaves nothing that could ask for a stop. Nothing sets
// detached_ back, so this is final.
void Debugger::detach() {
  detached_ = true;
  breakpoints_.clear();
  mode_ = Mode::Continue;
  stop_at_next_event_ = false;
}

// Compares each watched range with its stored copy and describes the first one that differs, in
// the order the breakpoints were set. The result is empty when nothing changed.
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
    // The copy is renewed even for a range that is not reported; otherwise the same change would
    // turn up again after the next instruction and be blamed on it.
    b.seen.assign(now, now + b.length);
  }
  return found;
}

ExecResult Debugger::run_event(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  // The run starts as usual, but not one instruction is executed yet.
  vm_run_event_bounded(m, code, p1, p2, p3, 0);
  // Called for its side effect, with the text dropped: bytes changed between two runs are not the
  // work of an instruction in this one.
  changed_watch(m);           // what the last run left is the start
  bool resumed_here = false;  // the instruction at PC runs without a second stop there
  if (!detached_) {
    bool event_break = false;
    for (const Breakpoint& b : breakpoints_) event_break |= b.kind == Kind::Event && b.value == code;
    // A "pause" that arrived between two events takes effect here, before the first instruction.
    if (stop_at_next_event_ || event_break || input_.take_pause()) {
      char buf[96];
      std::snprintf(buf, sizeof buf, " p1=%d p2=%d p3=%d\n", p1, p2, p3);
      stop(m, "event " + event_label(code) + buf);
      // Without this a code breakpoint on the first instruction would stop the machine a second
      // time at the same place.
      resumed_here = true;
    }
  }
  ExecResult r;
  uint64_t executed = 0;
  for (;;) {
    // Asked again on each pass, because the commands given at a stop can add or delete breakpoints
    // and so change which way the run has to go.
    if (!single_stepping()) {
      r = vm_execute_bounded(m, CHUNK);
      executed += r.instructions;
      // BudgetExhausted means that the run has more to do; any other status ends it.
      if (r.status != ExecStatus::BudgetExhausted) break;
      // The flag is looked at once per chunk, so up to 1048576 instructions can run before a
      // "pause" is noticed.
      if (!detached_ && input_.take_pause()) {
        stop(m, "paused\n");
        resumed_here = true;
      }
      continue;
    }
    const uint32_t pc = m.regs.d(reg::PC);
    if (!resumed_here) {
      std::string reason;
      const uint16_t word = m.memory.load<uint16_t>(pc);
      for (const Breakpoint& b : breakpoints_) {
        if (!reason.empty()) break;
        if (b.kind == Kind::Code && b.value == pc) reason = "breakpoint " + std::to_string(b.id) + "\n";
        // A service call is a 16-bit word with 250 in its high byte and the service number in its
        // low byte: 0xFA24 calls service 36.
        if (b.kind == Kind::Service && (word >> 8) == 250 && (word & 0xFF) == b.value) {
          reason =
              "breakpoint " + std::to_string(b.id) + ": service " + service_label(static_cast<uint8_t>(b.value)) + "\n";
        }
      }
      // The count goes down after each instruction, so "step 3" runs three and stops before the
      // fourth. The single blank marks a stop that needs no explanation; stop receives an empty
      // string for it.
      if (reason.empty() && mode_ == Mode::Step && steps_left_ == 0) reason = " ";
      // The address alone is not enough: in a recursive routine an inner call can return to the
      // same place. Both stack pointers must also be back at the values they had when "next" was
      // given.
      if (reason.empty() && mode_ == Mode::Next && pc == next_pc_ && m.regs.d(reg::SP) == next_sp_ &&
          m.regs.d(reg::DSP) == next_dsp_) {
        reason = " ";
      }
      if (reason.empty() && input_.take_pause()) reason = "paused\n";
      if (!reason.empty()) {
        stop(m, reason == " " ? std::string() : reason);
        // If the command left nothing to step for, the loop goes back to running at full speed.
        // Otherwise the instruction just shown is executed now, without testing it again.
        if (!single_stepping()) continue;
      }
    }
    resumed_here = false;
    // PC has moved on once the instruction is done, so its address is kept to name the one that
    // wrote to a watched range.
    const uint32_t stepped = pc;
    r = vm_execute_bounded(m, 1);
    executed += r.instructions;
    if (mode_ == Mode::Step && steps_left_ > 0) --steps_left_;
    std::string write = changed_watch(m);
    if (!write.empty()) write += "  by " + instruction_at(m, stepped).text + "\n";
    if (r.status != ExecStatus::BudgetExhausted) {
      // The run is over and has no next instruction to stop at, so the change is only printed.
      if (!write.empty()) say(write);
      break;
    }
    if (!write.empty()) {
      stop(m, write);
      // The prompt has already shown the next instruction, so a breakpoint on it does not stop the
      // machine again when it resumes.
      resumed_here = true;
    }
  }
  // Taken from the registers after the last instruction, since the call that began the run
  // returned before any had executed.
  m.image.saved_fp = m.regs.d(reg::FP);
  m.image.saved_sp = m.regs.d(reg::SP);
  if (!detached_ && mode_ != Mode::Continue) {
    // Stepping off the end of a run: the next event stops at its start.
    say(std::string("event ") + event_label(code) + (r.status == ExecStatus::Quit ? " quit" : " halted") +
        " with result " + std::to_string(r.result) + "\n");
    // A step count or return point belongs to the run that has just ended, so it is dropped and
    // the stop at the next event takes its place.
    mode_ = Mode::Continue;
    stop_at_next_event_ = true;
  } else {
    stop_at_next_event_ = false;
  }
  // r comes from the last bounded call alone, which may have covered a single instruction, so its
  // count is replaced by the sum over the run.
  r.instructions = executed;
  return r;
}

// The instruction at PC is printed directly after the reason, so a reason that is not empty must
// end with a newline.
void Debugger::stop(Machine& m, const std::string& reason) {
  stop_at_next_event_ = false;
  input_.take_pause();  // the machine is stopped already
  say(reason + instruction_at(m, m.regs.d(reg::PC)).text + "\n");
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

bool Debugger::inside_memory(const Machine& m, uint64_t address, uint64_t length) {
  const uint64_t size = m.memory.size();
  // The sum is made in 64 bits. In 32 bits, 0xFFFFFFFF plus 4 would wrap to 3 and pass the test.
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

// Fills in a breakpoint by the form of the words and stores it only if all checks pass. A refused
// command uses up no number, and the numbers of deleted breakpoints are not given out again.
void Debugger::add_breakpoint(Machine& m, const std::vector<std::string>& w) {
  Breakpoint b{next_id_, Kind::Code, 0, 0, {}};
  std::string what;
  if (w[0] == "watch") {
    const auto address = w.size() >= 2 ? parse_console_number(w[1]) : std::nullopt;
    // The default of 4 applies only when no length was typed; a length that cannot be read is an
    // error.
    const auto length = w.size() >= 3 ? parse_console_number(w[2]) : std::optional<uint64_t>(4);
    if (!address || !length || *length == 0 || *length > 4096 || w.size() > 3) {
      say("expected: watch ADDRESS [LENGTH] (1 to 4096 bytes)\n");
      return;
    }
    if (!inside_memory(m, *address, *length)) return;
    b.kind = Kind::Write;
    b.value = static_cast<uint32_t>(*address);
    b.length = static_cast<uint32_t>(*length);
    const uint8_t* now = m.memory.at(b.value);
    // The present bytes are the starting point, so the watch reports changes from now on and not
    // the contents it found.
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
  } else if (w.size() == 2 && parse_console_number(w[1])) {
    if (!inside_memory(m, *parse_console_number(w[1]), 1)) return;
    b.value = static_cast<uint32_t>(*parse_console_number(w[1]));
    // The kind is still Code from the initial value. The answer shows the decoded instruction,
    // which lets the user see whether the address is where one begins.
    what = instruction_at(m, b.value).text;
  } else {
    say("expected: break event NAME, break ADDRESS, break service NAME, or watch ADDRESS [LENGTH]\n");
    return;
  }
  ++next_id_;
  breakpoints_.push_back(std::move(b));
  say("breakpoint " + std::to_string(breakpoints_.back().id) + ": " + what + "\n");
}

// False keeps the console at the prompt, for answers and mistakes alike; true is returned after
// the mode has been set for the run loop, or after detaching.
bool Debugger::command(Machine& m, const std::string& line) {
  const std::vector<std::string> w = split(line);
  if (w.empty()) return false;
  const std::string& c = w[0];
  const uint32_t pc = m.regs.d(reg::PC);
  if (c == "continue" || c == "c") {
    mode_ = Mode::Continue;
    return true;
  }
  if (c == "step" || c == "s") {
    const auto n = w.size() >= 2 ? parse_console_number(w[1]) : std::optional<uint64_t>(1);
    if (!n || *n == 0) {
      say("expected: step [N]\n");
      return false;
    }
    mode_ = Mode::Step;
    steps_left_ = *n;
    return true;
  }
  if (c == "next" || c == "n") {
    const InstructionLine ins = instruction_at(m, pc);
    // An instruction that is not a call has nothing to run through, so "next" becomes a step of
    // one.
    if (!ins.is_call) {
      mode_ = Mode::Step;
      steps_left_ = 1;
      return true;
    }
    mode_ = Mode::Next;
    // The call is expected to return just behind itself: one of 4 bytes at 0x100 gives 0x104. The
    // stack pointers are noted before it runs, for the comparison in run_event.
    next_pc_ = pc + ins.length;
    next_sp_ = m.regs.d(reg::SP);
    next_dsp_ = m.regs.d(reg::DSP);
    return true;
  }
  if (c == "quit" || c == "q") {
    // Detaching comes before the request, so no breakpoint or pending step can hold up the quit
    // event.
    detach();
    m.host->quit_requested();
    say("quitting\n");
    return true;
  }
  if (c == "break" || c == "b" || c == "watch") {
    if (w.size() < 2) {
      say("expected: break event NAME, break ADDRESS, break service NAME, or watch ADDRESS [LENGTH]\n");
      return false;
    }
    std::vector<std::string> words = w;
    if (c == "b") words[0] = "break";
    add_breakpoint(m, words);
    return false;
  }
  if (c == "breaks") {
    if (breakpoints_.empty()) say("no breakpoints\n");
    for (const Breakpoint& b : breakpoints_) {
      std::string what;
      char buf[64];
      switch (b.kind) {
        case Kind::Event: what = "event " + event_label(static_cast<uint16_t>(b.value)); break;
        case Kind::Code: std::snprintf(buf, sizeof buf, "code %08x", b.value), what = buf; break;
        case Kind::Service: what = "service " + service_label(static_cast<uint8_t>(b.value)); break;
        case Kind::Write: what = watched_range(b.value, b.length); break;
      }
      say("breakpoint " + std::to_string(b.id) + ": " + what + "\n");
    }
    return false;
  }
  if (c == "delete" || c == "d") {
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
  if (c == "regs" || c == "r") {
    say(show_registers(m));
    return false;
  }
  if (c == "print" || c == "p") {
    if (w.size() != 2) {
      say("expected: print REGISTER\n");
      return false;
    }
    std::string error;
    const std::string value = show_register(m, w[1], error);
    say((value.empty() ? error : value) + "\n");
    return false;
  }
  if (c == "dump" || c == "x") {
    uint32_t block = 0;
    std::string where = w.size() >= 2 ? w[1] : std::string();
    if (const size_t colon = where.find(':'); colon != std::string::npos) {
      const auto b = parse_console_number(where.substr(0, colon));
      // "1:0x20" means offset 0x20 in block 1, and without a colon the block stays 0, VM memory. A
      // block that cannot be read becomes 0xFFFFFFFF, which the test below turns into the usage
      // line.
      block = b ? static_cast<uint32_t>(*b) : 0xFFFFFFFF;
      where = where.substr(colon + 1);
    }
    const auto address = parse_console_number(where);
    const auto length = w.size() >= 3 ? parse_console_number(w[2]) : std::optional<uint64_t>(64);
    if (!address || !length || block == 0xFFFFFFFF || w.size() > 3) {
      say("expected: dump ADDRESS [LENGTH] or dump BLOCK:OFFSET [LENGTH]\n");
      return false;
    }
    // No range check is needed here, as dump_memory shortens the length itself and says when there
    // is no memory.
    say(dump_memory(m, block, static_cast<uint32_t>(*address), static_cast<uint32_t>(*length)));
    return false;
  }
  if (c == "disas") {
    const auto address = w.size() >= 2 ? parse_console_number(w[1]) : std::optional<uint64_t>(pc);
    const auto count = w.size() >= 3 ? parse_console_number(w[2]) : std::optional<uint64_t>(8);
    if (!address || !count || *count == 0 || *count > 1000 || w.size() > 3) {
      say("expected: disas [ADDRESS] [COUNT]\n");
      return false;
    }
    // Only the first address is checked; the listing itself may run past the end of memory.
    if (!inside_memory(m, *address, 1)) return false;
    say(disassemble_at(m, static_cast<uint32_t>(*address), static_cast<int>(*count)));
    return false;
  }
  if (c == "queue") {
    say(show_queue(rt_.vm.queue));
    return false;
  }
  if (c == "blocks") {
    say(show_blocks(m.blocks));
    return false;
  }
  if (c == "bitmaps") {
    say(show_bitmaps(rt_.graphics.bitmaps));
    return false;
  }
  if (c == "help" || c == "h") {
    say(HELP);
    return false;
  }
  say("unknown command " + c + " (help lists them)\n");
  return false;
}

}  // namespace orva
