// The differential oracle of the instruction loops: one starting state (VM
// memory, a host block, the register file, ConditionWord and signed mode) is
// run in the budgeted loop (vm_execute_bounded), which decodes every
// instruction from VM memory as it goes, and, when that halts or quits within
// its budget, in the unbudgeted loop (vm_execute) from a fresh machine in the
// same state; the two must leave the same machine behind. Shared by the
// libFuzzer harness (fuzz/fuzz_vm_differential.cpp) and the tests that replay
// fixed inputs (tests/vm/differential_test.cpp).
//
// `state_from_bytes` turns any input into a program drawn from the rows of the
// instruction table, operands chosen so that programs mostly address their
// own code, a data area and the registers, optionally wrapped in a counted
// loop (the unbudgeted loop decodes runs from the targets of backward
// branches), plus registers and memory filled from a seed in the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vm/instruction_table.h"
#include "vm/machine.h"

namespace orva::differential {

// The layout: the header and code from CODE, a data area, and the stack
// areas, all inside MEMORY_SIZE. Registers and addresses are drawn mostly
// inside it; what lands beyond it reaches the scratch space, of which the
// page just past the end is compared too.
inline constexpr uint32_t MEMORY_SIZE = 0x10000;
inline constexpr uint32_t CODE = 0x1000;
inline constexpr uint32_t DATA = 0x8000;
inline constexpr uint32_t DATA_SIZE = 0x4000;
inline constexpr uint32_t DATA_STACK = 0xD000;
inline constexpr uint32_t STACK = 0xF000;
inline constexpr uint32_t HALT_FILL = 0x100;  // past the float and double stacks
inline constexpr uint16_t HALT_WORD = 254 << 8 | 3;
inline constexpr uint32_t COMPARED_MEMORY = MEMORY_SIZE + 4096;
inline constexpr uint32_t HOST_BLOCK_SIZE = 256;
inline constexpr uint64_t BUDGET = 20000;

struct StartState {
  std::vector<uint8_t> memory = std::vector<uint8_t>(MEMORY_SIZE);     // addresses 0 .. MEMORY_SIZE
  std::vector<uint8_t> block = std::vector<uint8_t>(HOST_BLOCK_SIZE);  // host block 1
  std::vector<uint8_t> regs = std::vector<uint8_t>(RegisterFile::SIZE);
  int32_t cw = 0;
  bool sm = false;
};

// A host whose services are deterministic functions of the machine, so that
// both loops see the same effects: service n writes D[40] (as 1, 2 or 4
// bytes by n % 3) at the VM address in D[44], so services write into code as
// freely as stores do. Everything the loop hands the host is recorded.
class DifferentialHost : public MachineHost {
 public:
  void service_call(Machine& m, uint8_t number) override {
    record.push_back('s');
    record.push_back(static_cast<char>(number));
    append_u32(m.regs.d(reg::PC));
    const uint32_t value = m.regs.d(0x40);
    const uint32_t width = uint32_t{1} << (number % 3);
    std::memcpy(m.memory.at(m.regs.d(0x44)), &value, width);
  }
  void show_message(std::string_view text) override { record.append("m").append(text).push_back('\0'); }
  void debug_log(std::string_view line) override { record.append("l").append(line).push_back('\0'); }
  void set_presentation_hold(bool hold) override { record.append(hold ? "H" : "h"); }
  void quit_requested() override { record.append("q"); }

  std::string record;

 private:
  void append_u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(v >> (8 * i)));
  }
};

// What a run leaves behind.
struct EndState {
  std::vector<uint8_t> regs;  // the whole storage, bytes past the register file included
  std::vector<uint8_t> memory;
  std::vector<uint8_t> block;
  int32_t cw = 0;
  bool sm = false;
  uint16_t result = 0;
  std::string host_record;
};

struct MachineUnderTest {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  DifferentialHost host;
};

// A fresh machine in `s`, with PC at CODE.
inline std::unique_ptr<MachineUnderTest> machine_in(const StartState& s) {
  auto t = std::make_unique<MachineUnderTest>();
  Machine& m = *t->machine;
  if (!m.memory.allocate(MEMORY_SIZE)) return nullptr;
  m.blocks.attach_vm_memory(&m.memory);
  m.blocks.entry(1).data = std::make_unique<uint8_t[]>(HOST_BLOCK_SIZE);
  m.blocks.entry(1).size = HOST_BLOCK_SIZE;
  std::memcpy(m.blocks.entry(1).data.get(), s.block.data(), HOST_BLOCK_SIZE);
  m.blocks.set_count(2);
  std::memcpy(m.memory.at(0), s.memory.data(), MEMORY_SIZE);
  std::memcpy(m.regs.data(), s.regs.data(), RegisterFile::SIZE);
  m.regs.set_d(reg::PC, CODE);
  m.image = {MEMORY_SIZE, DATA_STACK, STACK, STACK};
  m.cw = s.cw;
  m.signed_mode = s.sm;
  m.host = &t->host;
  return t;
}

inline EndState end_state_of(const MachineUnderTest& t, uint16_t result) {
  const Machine& m = *t.machine;
  EndState e;
  e.regs.assign(m.regs.data(), m.regs.data() + RegisterFile::STORAGE);
  e.memory.assign(m.memory.at(0), m.memory.at(0) + COMPARED_MEMORY);
  e.block.assign(m.blocks.entry(1).data.get(), m.blocks.entry(1).data.get() + HOST_BLOCK_SIZE);
  e.cw = m.cw;
  e.sm = m.signed_mode;
  e.result = result;
  e.host_record = t.host.record;
  return e;
}

// The first place where two end states differ ("" when they agree).
inline std::string first_difference(const EndState& a, const EndState& b) {
  auto hex = [](uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return std::string(text);
  };
  for (size_t i = 0; i < a.regs.size(); ++i)
    if (a.regs[i] != b.regs[i])
      return "register byte " + hex(static_cast<uint32_t>(i)) + ": " + hex(a.regs[i]) + " against " + hex(b.regs[i]);
  for (size_t i = 0; i < a.memory.size(); ++i)
    if (a.memory[i] != b.memory[i])
      return "memory byte " + hex(static_cast<uint32_t>(i)) + ": " + hex(a.memory[i]) + " against " + hex(b.memory[i]);
  for (size_t i = 0; i < a.block.size(); ++i)
    if (a.block[i] != b.block[i]) return "host block byte " + hex(static_cast<uint32_t>(i));
  if (a.cw != b.cw) return "CW " + hex(static_cast<uint32_t>(a.cw)) + " against " + hex(static_cast<uint32_t>(b.cw));
  if (a.sm != b.sm) return "signed mode";
  if (a.result != b.result) return "result " + hex(a.result) + " against " + hex(b.result);
  if (a.host_record != b.host_record) return "host calls";
  return "";
}

struct Comparison {
  bool reference_stopped = false;  // the budgeted loop halted or quit within BUDGET
  std::string difference;          // where the unbudgeted loop differs ("" when it agrees)
};

// Runs `s` both ways. The unbudgeted loop runs only when the reference
// stopped, so it always has an end.
inline Comparison compare_loops(const StartState& s) {
  Comparison c;
  auto reference = machine_in(s);
  if (!reference) return c;
  const ExecResult r = vm_execute_bounded(*reference->machine, BUDGET);
  if (r.status == ExecStatus::BudgetExhausted) return c;
  c.reference_stopped = true;
  const EndState expected = end_state_of(*reference, r.result);
  reference.reset();
  auto tested = machine_in(s);
  if (!tested) return c;
  const uint16_t result = vm_execute(*tested->machine);
  c.difference = first_difference(end_state_of(*tested, result), expected);
  return c;
}

// ---- programs from bytes ------------------------------------------------------------------

// Input bytes, read in order; past the end every read gives 0.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  uint32_t u32() { return u16() | uint32_t{u16()} << 16; }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The seeded filler of registers and memory.
class SplitMix {
 public:
  explicit SplitMix(uint64_t seed) : x_(seed) {}
  uint64_t next() {
    uint64_t z = (x_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t x_;
};

// Rows a generated program never holds: the checksum and the key-table jumps
// take time in proportion to a count from registers or memory (up to 2^32),
// which the instruction budget does not bound.
constexpr bool generated_row(const InstructionRow& r) {
  if (r.opcode == 124 && r.sub == 1) return false;
  return r.flow != Flow::KEY_TABLE;
}

inline constexpr size_t MAX_GENERATED_INSTRUCTIONS = 48;
// The counted loop's counter: operands avoid it unless they pick any byte.
inline constexpr uint8_t LOOP_COUNTER = 0xFC;

namespace detail {

struct Planned {
  const InstructionRow* row;
  uint16_t word;  // opcode word, low byte final except for the operand fields held there
  uint8_t address_form;
  uint32_t address;
  uint32_t length;
};

inline const InstructionRow* pick_row(uint16_t choice) {
  static const std::vector<const InstructionRow*> rows = [] {
    std::vector<const InstructionRow*> v;
    for (const InstructionRow& r : INSTRUCTION_ROWS)
      if (generated_row(r)) v.push_back(&r);
    return v;
  }();
  return rows[choice % rows.size()];
}

inline uint8_t pick_register(ByteReader& in) {
  const uint8_t b = in.u8();
  if (b < 0xC0) return static_cast<uint8_t>(0x40 + 4 * (b % 47));  // D registers 0x40..0xF8
  if (b < 0xE0) return static_cast<uint8_t>(b * 8);                // B/W/D/Q views at any alignment
  return in.u8();                                                  // any byte, fixed roles included
}

inline uint32_t pick_data_address(ByteReader& in) {
  const uint8_t b = in.u8();
  if (b < 0xC0) return DATA + in.u16() % DATA_SIZE;
  if (b < 0xF0) return CODE + in.u8();  // the program's own code
  return in.u32();
}

inline void put(std::vector<uint8_t>& memory, uint32_t at, uint64_t v, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes && at + i < memory.size(); ++i) memory[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace detail

inline StartState state_from_bytes(const uint8_t* data, size_t size) {
  using detail::Planned;
  ByteReader in(data, size);
  StartState s;
  SplitMix fill(in.u32());

  // Registers: mostly addresses into the layout or small values, some any
  // 32 bits; the fixed roles as an event finds them.
  for (uint32_t r = 0x40; r < RegisterFile::SIZE; r += 4) {
    const uint64_t v = fill.next();
    uint32_t d = static_cast<uint32_t>(v >> 32);
    switch (v & 7) {
      case 0:
      case 1: d = DATA + d % DATA_SIZE; break;
      case 2: d = CODE + d % 0x100; break;
      case 3:
      case 4: d %= 16; break;
      case 5:
      case 6: d %= MEMORY_SIZE; break;
      default: break;
    }
    detail::put(s.regs, r, d, 4);
  }
  detail::put(s.regs, reg::SEG0, 0, 4);
  detail::put(s.regs, reg::SEG1, fill.next() & 1, 4);
  detail::put(s.regs, reg::SEG2, fill.next() & 1, 4);
  detail::put(s.regs, reg::FP, STACK, 4);
  detail::put(s.regs, reg::SP, STACK, 4);
  detail::put(s.regs, reg::DSP, DATA_STACK, 4);
  detail::put(s.regs, reg::CHECKSUM_LENGTH, fill.next() % 64, 4);
  s.cw = static_cast<int32_t>(fill.next() % 5) - 2;
  s.sm = (fill.next() & 1) != 0;
  s.memory[VERSION_MAJOR_ADDRESS] = 5;
  for (uint32_t a = DATA; a < DATA + DATA_SIZE; a += 8) detail::put(s.memory, a, fill.next(), 8);
  for (uint32_t a = 0; a < HOST_BLOCK_SIZE; a += 8) detail::put(s.block, a, fill.next(), 8);

  // The program: an optional counted loop around the drawn instructions,
  // then HALT. Pass one fixes every instruction's address, pass two its
  // operands (targets are instruction starts).
  const uint8_t shape = in.u8();
  const bool looped = (shape & 1) != 0;
  const uint32_t passes = 1 + (shape >> 1) % 16;
  const size_t count = 1 + in.u8() % MAX_GENERATED_INSTRUCTIONS;
  std::vector<Planned> plan;
  uint32_t pc = CODE;
  auto add = [&](const InstructionRow* row, uint16_t word, uint8_t address_form) {
    const uint32_t length = instruction_length(word);
    plan.push_back({row, word, address_form, pc, length});
    pc += length;
  };
  if (looped) add(find_row(188 << 8).row, static_cast<uint16_t>(188 << 8 | LOOP_COUNTER), 0);  // li.d counter
  const size_t body = plan.size();
  for (size_t i = 0; i < count && !in.done(); ++i) {
    const InstructionRow* row = detail::pick_row(in.u16());
    uint16_t word = static_cast<uint16_t>(row->opcode << 8);
    uint8_t address_form = 0;
    if (row->sub >= 0) {
      if (row->form == Form::S_ADDR) address_form = static_cast<uint8_t>(in.u8() % ADDRESS_FORM_COUNT);
      word = static_cast<uint16_t>(word | (row->sub + address_form));
    } else if (row->form == Form::GENERAL) {
      word = static_cast<uint16_t>(word | in.u8());
    }
    add(row, word, address_form);
  }
  if (looped) {
    add(find_row(138 << 8).row, static_cast<uint16_t>(138 << 8 | LOOP_COUNTER), 0);  // dec.d counter
    add(find_row(251 << 8 | 9).row, static_cast<uint16_t>(251 << 8 | 9), 0);         // jnz body
  }
  const size_t halt = plan.size();
  add(find_row(254 << 8 | 3).row, static_cast<uint16_t>(254 << 8 | 3), 0);
  // HALT words around the program, so that jumps and returns through
  // registers or memory mostly land on an end instead of running on.
  for (uint32_t a = HALT_FILL; a < CODE; a += 2) detail::put(s.memory, a, HALT_WORD, 2);
  for (uint32_t a = pc + (pc & 1); a < DATA; a += 2) detail::put(s.memory, a, HALT_WORD, 2);

  auto target = [&](ByteReader& r) { return plan[body + r.u8() % (plan.size() - body)].address; };
  for (size_t i = 0; i < plan.size(); ++i) {
    Planned& p = plan[i];
    std::vector<uint8_t>& mem = s.memory;
    if (p.row->form == Form::GENERAL) {
      detail::put(mem, p.address, p.word, 2);
      for (uint32_t b = 2; b < p.length; ++b) mem[p.address + b] = in.u8();
      continue;
    }
    if (looped && i == 0) {
      detail::put(mem, p.address, p.word, 2);
      detail::put(mem, p.address + 2, passes, 4);
      continue;
    }
    if (looped && i + 1 == halt) {
      detail::put(mem, p.address, p.word, 2);
      detail::put(mem, p.address + 2, plan[body].address, 4);
      continue;
    }
    const Form form =
        p.row->form == Form::S_ADDR ? address_form(static_cast<AddressForm>(p.address_form)) : p.row->form;
    const FormInfo& info = form_info(form);
    const bool transfers = p.row->flow == Flow::JUMP || p.row->flow == Flow::CALL || p.row->flow == Flow::BRANCH;
    uint16_t word = p.word;
    for (size_t f = 0; f < info.field_count; ++f) {
      const uint32_t at = p.address + field_offset(info, f);
      switch (info.fields[f]) {
        case Field::LOW_REG: word = static_cast<uint16_t>((word & 0xFF00) | detail::pick_register(in)); break;
        case Field::LOW_IMM: word = static_cast<uint16_t>((word & 0xFF00) | in.u8()); break;
        case Field::LOW_DISP: {
          const int64_t words = (int64_t{target(in)} - (p.address + 2)) / 2;
          if (words >= 0 && words < 256) word = static_cast<uint16_t>((word & 0xFE00) | words);
          if (words < 0 && words >= -256) word = static_cast<uint16_t>((word & 0xFE00) | 0x100 | (words + 256));
          break;
        }
        case Field::WORD_REG: {
          const uint8_t b = in.u8();
          detail::put(mem, at, b < 0xF8 ? detail::pick_register(in) : in.u16(), 2);
          break;
        }
        case Field::REG_LO:
        case Field::REG_HI: mem[at] = detail::pick_register(in); break;
        case Field::IMM8: detail::put(mem, at, in.u8(), 2); break;
        case Field::IMM16:
        case Field::SIMM16: detail::put(mem, at, in.u16(), 2); break;
        case Field::IMM32: detail::put(mem, at, (in.u8() & 1) ? in.u32() : in.u8() % 32, 4); break;
        case Field::IMM64: detail::put(mem, at, uint64_t{in.u32()} << 32 | in.u32(), 8); break;
        case Field::ADDR32: detail::put(mem, at, transfers ? target(in) : detail::pick_data_address(in), 4); break;
        case Field::PAD16: detail::put(mem, at, 0, 2); break;
      }
    }
    detail::put(mem, p.address, word, 2);
  }
  return s;
}

}  // namespace orva::differential
