// Control flow and machine control: jumps, short branches on the
// ConditionWord, calls and returns on the call stack and on the data stack,
// frames, indexed and key tables, opcode 251, the condition byte, the
// presentation hold and trap message, the checksum, the debug log, the
// service call and QUIT.
//
// Control handlers take the instruction's address and return the address of
// the next instruction to execute.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "vm/exec_core.h"

namespace orva {

// ---- Conditions ------------------------------------------------------------------------

// Every branch condition, in the order of their opcodes.
#define ORVA_CONDS(X) \
  X(ZERO) X(NOT_ZERO) X(NEGATIVE) X(NOT_POSITIVE) X(POSITIVE) X(NOT_NEGATIVE) X(EVEN) X(ODD) X(ALWAYS)

enum class Cond : uint8_t {
#define ORVA_COND_ENUM(cond) cond,
  ORVA_CONDS(ORVA_COND_ENUM)
#undef ORVA_COND_ENUM
};
#define ORVA_COND_ONE(cond) +1
inline constexpr uint32_t COND_COUNT = 0 ORVA_CONDS(ORVA_COND_ONE);
#undef ORVA_COND_ONE

// The short branches: a pair of opcodes per condition, in the order of Cond
// from opcode 232, the forward branch and, one opcode on, the backward one.
// X(forward opcode, backward opcode, condition); the opcodes are written out
// because the instruction loop's labels are made from their digits.
// clang-format off
#define ORVA_SHORT_BRANCHES(X)                                                                                    \
  X(232, 233, ZERO) X(234, 235, NOT_ZERO) X(236, 237, NEGATIVE) X(238, 239, NOT_POSITIVE) X(240, 241, POSITIVE) \
  X(242, 243, NOT_NEGATIVE) X(244, 245, EVEN) X(246, 247, ODD) X(248, 249, ALWAYS)
// clang-format on

inline constexpr uint8_t SHORT_BRANCH_FIRST = 232;
inline constexpr uint8_t SHORT_BRANCH_COUNT = 2 * COND_COUNT;

constexpr bool is_short_branch(uint8_t opcode) {
  return static_cast<uint8_t>(opcode - SHORT_BRANCH_FIRST) < SHORT_BRANCH_COUNT;
}
constexpr Cond short_branch_condition(uint8_t opcode) { return static_cast<Cond>((opcode - SHORT_BRANCH_FIRST) / 2); }
constexpr bool short_branch_goes_back(uint8_t opcode) { return ((opcode - SHORT_BRANCH_FIRST) & 1) != 0; }

namespace detail {
// The list agrees with the functions above and with the instruction table,
// whose BRANCH rows name the forward opcode of each pair.
constexpr bool short_branches_consistent() {
  uint32_t next = SHORT_BRANCH_FIRST;
  bool ok = true;
#define ORVA_CHECK_SHORT_BRANCH(forward, backward, cond)                                                          \
  ok = ok && (forward) == next && (backward) == (forward) + 1 && short_branch_condition(forward) == Cond::cond && \
       short_branch_condition(backward) == Cond::cond && !short_branch_goes_back(forward) &&                      \
       short_branch_goes_back(backward) && table_form(forward) == Form::BRANCH &&                                 \
       table_row(forward).row == table_row(backward).row;                                                         \
  next = (backward) + 1;
  ORVA_SHORT_BRANCHES(ORVA_CHECK_SHORT_BRANCH)
#undef ORVA_CHECK_SHORT_BRANCH
  return ok && next == SHORT_BRANCH_FIRST + SHORT_BRANCH_COUNT;
}
}  // namespace detail
static_assert(detail::short_branches_consistent(), "the short branches differ from the instruction table");

ORVA_INLINE bool condition_holds(Cond cond, int32_t cw) {
  switch (cond) {
    case Cond::ZERO: return cw == 0;
    case Cond::NOT_ZERO: return cw != 0;
    case Cond::NEGATIVE: return cw < 0;
    case Cond::NOT_POSITIVE: return cw <= 0;
    case Cond::POSITIVE: return cw > 0;
    case Cond::NOT_NEGATIVE: return cw >= 0;
    case Cond::EVEN: return (cw & 1) == 0;
    case Cond::ODD: return (cw & 1) != 0;
    case Cond::ALWAYS: return true;
  }
  return false;
}

// Short branches: the 9-bit word displacement is the low byte, minus
// 256 for the backward (odd) opcodes; the target is PC + 2 + 2 * d.
template <bool BACKWARD>
ORVA_INLINE uint32_t short_branch_target(const Operands<Form::BRANCH>& o, uint32_t pc) {
  const uint32_t words = BACKWARD ? o.low + 0xFFFFFF00u : o.low;
  return pc + 2 + 2 * words;
}
template <Cond COND, bool BACKWARD>
ORVA_INLINE uint32_t short_branch(const Cpu& c, const Operands<Form::BRANCH>& o, uint32_t pc) {
  if (!condition_holds(COND, c.cw)) return pc + 2;
  return short_branch_target<BACKWARD>(o, pc);
}

// ---- Calls and returns on the call stack -----------------------------------------------

// The target is formed before the return address is pushed.
ORVA_INLINE uint32_t call_computed(Cpu& c, const Operands<Form::R_A32>& o, uint32_t pc) {
  const uint32_t target = o.addr + D(c, o.rd);
  call_push<uint32_t>(c, pc + 6);
  return target;
}
ORVA_INLINE uint32_t call_table_entry(Cpu& c, const Operands<Form::R_A32>& o, uint32_t pc) {
  const uint32_t target = load<uint32_t>(c, D(c, o.rd) + o.addr);
  call_push<uint32_t>(c, pc + 6);
  return target;
}
ORVA_INLINE uint32_t call_memory_word(Cpu& c, const Operands<Form::A32>& o, uint32_t pc) {
  const uint32_t target = load<uint32_t>(c, o.addr);
  call_push<uint32_t>(c, pc + 6);
  return target;
}
ORVA_INLINE uint32_t return_from_call(Cpu& c) { return call_pop<uint32_t>(c); }
ORVA_INLINE uint32_t return_to_caller(Cpu& c, const Operands<Form::NONE>&, uint32_t) { return return_from_call(c); }

// 127..132: return, then the register and CW <- 0 or 1.
template <typename T, uint8_t VALUE>
ORVA_INLINE uint32_t return_with(Cpu& c, const Operands<Form::R>& o, uint32_t) {
  const uint32_t target = return_from_call(c);
  rset<T>(c, o.rd, VALUE);
  c.cw = VALUE;
  return target;
}
template <uint8_t VALUE>
ORVA_INLINE uint32_t return_with64(Cpu& c, const Operands<Form::S_X>& o, uint32_t) {
  const uint32_t target = return_from_call(c);
  rset<uint64_t>(c, o.x, VALUE);
  c.cw = VALUE;
  return target;
}

ORVA_INLINE uint32_t jump_absolute(Cpu&, const Operands<Form::A32>& o, uint32_t) { return o.addr; }

// ---- Calls and return on the data stack (254/103..107) -----------------------------------

ORVA_INLINE uint32_t data_call(Cpu& c, const Operands<Form::S_A32>& o, uint32_t pc) {
  data_push<uint32_t>(c, pc + 6);
  return o.addr;
}
ORVA_INLINE uint32_t data_call_memory(Cpu& c, const Operands<Form::S_A32>& o, uint32_t pc) {
  data_push<uint32_t>(c, pc + 6);
  return load<uint32_t>(c, o.addr);
}
ORVA_INLINE uint32_t data_call_computed(Cpu& c, const Operands<Form::S_X_A32>& o, uint32_t pc) {
  data_push<uint32_t>(c, pc + 8);
  return o.addr + D(c, o.x);
}
ORVA_INLINE uint32_t data_call_table_entry(Cpu& c, const Operands<Form::S_X_A32>& o, uint32_t pc) {
  data_push<uint32_t>(c, pc + 8);
  return load<uint32_t>(c, o.addr + D(c, o.x));
}
ORVA_INLINE uint32_t data_return(Cpu& c, const Operands<Form::S>&, uint32_t) { return data_pop<uint32_t>(c); }

// ---- Frames (254/4, 254/5) ---------------------------------------------------------------

ORVA_INLINE void enter_frame(Cpu& c, const Operands<Form::S_I16>& o) {
  const uint32_t sp = D(c, reg::SP);
  store<uint32_t>(c, sp, D(c, reg::FP));
  set_D(c, reg::FP, sp + 4);
  set_D(c, reg::SP, sp + 4 + o.imm);
}
ORVA_INLINE void leave_frame(Cpu& c, const Operands<Form::S>&) {
  const uint32_t sp = D(c, reg::FP) - 4;
  set_D(c, reg::SP, sp);
  set_D(c, reg::FP, load<uint32_t>(c, sp));
}

// ---- Tables -------------------------------------------------------------------------------

// Indexed table at T: n, then n + 1 targets; values from n up (unsigned) take
// the last, default, target.
ORVA_INLINE uint32_t indexed_table_target(const Cpu& c, uint32_t table, uint32_t value) {
  const uint32_t n = load<uint32_t>(c, table);
  const uint32_t i = std::min(value, n);
  return load<uint32_t>(c, table + 4 + 4 * i);
}

// Key table at T: n, then n (key, target) pairs, then the default target.
// Pair addresses wrap at 2^32 every 2^29 pairs, so no key beyond the first
// 2^29 pairs can match one not seen before: the search stops there.
ORVA_INLINE uint32_t key_table_target(const Cpu& c, uint32_t table, uint32_t value) {
  const uint32_t n = load<uint32_t>(c, table);
  const uint32_t searched = std::min<uint32_t>(n, uint32_t{1} << 29);
  uint32_t entry = table + 4;
  for (uint32_t k = 0; k < searched; ++k, entry += 8)
    if (load<uint32_t>(c, entry) == value) return load<uint32_t>(c, entry + 4);
  return load<uint32_t>(c, table + 4 + 8 * n);
}

template <typename T>
ORVA_INLINE uint32_t jump_indexed(Cpu& c, const Operands<Form::R_A32>& o, uint32_t) {
  return indexed_table_target(c, o.addr, rget<T>(c, o.rd));
}
template <typename T>
ORVA_INLINE uint32_t jump_keyed(Cpu& c, const Operands<Form::R_A32>& o, uint32_t) {
  return key_table_target(c, o.addr, rget<T>(c, o.rd));
}
ORVA_INLINE uint32_t jump_indexed64(Cpu& c, const Operands<Form::S_X_A32>& o, uint32_t) {
  return indexed_table_target(c, o.addr, D(c, o.x));
}
ORVA_INLINE uint32_t jump_keyed64(Cpu& c, const Operands<Form::S_X_A32>& o, uint32_t) {
  return key_table_target(c, o.addr, D(c, o.x));
}

// ---- Opcode 251: call, indirect jump or conditional jump by mode ------------------------

ORVA_INLINE uint32_t call_absolute(Cpu& c, const Operands<Form::S_A32>& o, uint32_t pc) {
  call_push<uint32_t>(c, pc + 6);
  return o.addr;
}
// Modes 2..6: to the address held at the address the operands name.
template <Form F>
ORVA_INLINE uint32_t jump_through(Cpu& c, const Operands<F>& o, uint32_t) {
  return load<uint32_t>(c, o.address(register_value(c)));
}
// Modes 8..15: to the target when the condition holds.
template <Cond COND>
ORVA_INLINE uint32_t conditional_jump(Cpu& c, const Operands<Form::S_A32>& o, uint32_t pc) {
  return condition_holds(COND, c.cw) ? o.addr : pc + 6;
}

// ---- Condition byte (125, 126) ------------------------------------------------------------

ORVA_INLINE void save_condition(Cpu& c, const Operands<Form::R>& o) {
  uint8_t b = 0;
  if (cw_odd(c.cw)) b |= 1;
  if (cw_zero(c.cw)) b |= 2;
  if (cw_negative(c.cw)) b |= 4;
  if (c.sm) b |= 8;
  rset<uint8_t>(c, o.rd, b);
}
ORVA_INLINE void restore_condition(Cpu& c, const Operands<Form::R>& o) {
  const uint32_t b = rget<uint8_t>(c, o.rd);
  c.cw = static_cast<int32_t>(((b | (b << 29)) & 0x80000003u) ^ 2u);
  c.sm = (b & 8) != 0;
}

// ---- Host-facing machine control (123, 124, 250, 254/2) ---------------------------------

// 123/0xFE, 123/0xFF: presentation hold on, off.
template <bool ON>
ORVA_INLINE void presentation_hold(Cpu& c, const Operands<Form::S>&) {
  call_host(c, [](MachineHost& host) { host.set_presentation_hold(ON); });
}
// 123 with any other low byte: the trap message, naming the instruction's
// address (D[0C]).
ORVA_INLINE void trap_message(Cpu& c, const Operands<Form::LOW8>& o) {
  call_host(c, [word = 0x7B00u | o.imm, pc = D(c, reg::PC)](MachineHost& host) {
    char text[1024];
    std::snprintf(text, sizeof text, "InvOpcode: 0x%4.4X @ 0x%8.8X", word, pc);
    host.show_message(text);
  });
}

// 250: the service call.
ORVA_INLINE void service_call(Cpu& c, const Operands<Form::LOW8>& o) {
  call_host(c, [&m = c.m, number = o.imm](MachineHost& host) { host.service_call(m, number); });
}

// 254/2: QUIT tells the host before the run ends.
ORVA_INLINE void request_quit(Cpu& c, const Operands<Form::S>&) {
  call_host(c, [](MachineHost& host) { host.quit_requested(); });
}

// 124/1: the rotate-and-add checksum of D[78] bytes at block(SEG1)[D[7C]],
// confined to the block.
ORVA_INLINE uint32_t checksum_bytes(const uint8_t* p, uint64_t n) {
  uint32_t s = 0;
  for (uint64_t i = 0; i < n; ++i) s = std::rotl(s, 1) + p[i];
  return s;
}
ORVA_INLINE void checksum(Cpu& c, const Operands<Form::S>&) {
  const uint32_t block = D(c, reg::SEG1);
  const uint32_t start = D(c, reg::CHECKSUM_START);
  const uint64_t n = std::min<uint64_t>(D(c, reg::CHECKSUM_LENGTH), c.m.blocks.available(block, start));
  const uint8_t* p = n ? c.m.blocks.resolve(block, start, 0) : nullptr;
  set_D(c, reg::RESULT32, p ? checksum_bytes(p, n) : 0);
}

// 124/0: the zero-terminated text at block(SEG0)[D[3C]] as one debug-log line,
// confined to the block (an unterminated text ends at the block's end).
ORVA_INLINE void debug_log_line(Cpu& c, const Operands<Form::S>&) {
  if (!c.m.host) return;
  const uint32_t block = D(c, reg::SEG0);
  const uint32_t start = D(c, reg::P1);
  const uint64_t room = c.m.blocks.available(block, start);
  const uint8_t* p = room ? c.m.blocks.resolve(block, start, 0) : nullptr;
  std::string_view line;
  if (p) {
    const void* end = std::memchr(p, 0, room);
    line = std::string_view(reinterpret_cast<const char*>(p),
                            end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - p) : room);
  }
  call_host(c, [line](MachineHost& host) { host.debug_log(line); });
}

}  // namespace orva
