// Control flow and machine control: jumps, short branches on the
// ConditionWord, calls and returns on the call stack and on the data stack,
// frames, indexed and key tables, opcode 251, the condition byte, the
// presentation hold and trap message, the checksum and the debug log.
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

enum class Cond : uint8_t { ZERO, NOT_ZERO, NEGATIVE, NOT_POSITIVE, POSITIVE, NOT_NEGATIVE, EVEN, ODD, ALWAYS };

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

// Short branches 232..249: the 9-bit word displacement is the low byte, minus
// 256 for the backward (odd) opcodes; the target is PC + 2 + 2 * d.
template <Cond COND, bool BACKWARD>
ORVA_INLINE uint32_t short_branch(const Cpu& c, const Operands<Form::BRANCH>& o, uint32_t pc) {
  if (!condition_holds(COND, c.cw)) return pc + 2;
  const uint32_t words = BACKWARD ? o.low + 0xFFFFFF00u : o.low;
  return pc + 2 + 2 * words;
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

ORVA_INLINE uint32_t call_or_jump(Cpu& c, const uint8_t* code, uint8_t low, uint32_t pc) {
  // Mode 0 is a call in every version: the common case needs no version.
  if (low == 0) {
    call_push<uint32_t>(c, pc + 6);
    return code_u32(code, 2);
  }
  const uint8_t version = c.mem[VERSION_MAJOR_ADDRESS] & 0x7F;
  const uint8_t mode = version < 3 ? 0 : low;
  switch (mode) {
    case 0: call_push<uint32_t>(c, pc + 6); return code_u32(code, 2);
    case 2: return load<uint32_t>(c, D(c, code_u16(code, 2)));
    case 3: return load<uint32_t>(c, D(c, code_u16(code, 2)) + code_u32(code, 4));
    case 4: return load<uint32_t>(c, code_u32(code, 2));
    case 5: return load<uint32_t>(c, code_u32(code, 4) + D(c, code_u16(code, 2)) + code_u32(code, 8));
    case 6: return load<uint32_t>(c, D(c, code[2]) + D(c, code[3]));
    default: break;
  }
  if (mode >= 8 && mode <= 15 && condition_holds(static_cast<Cond>(mode - 8), c.cw)) return code_u32(code, 2);
  return pc + 6;  // modes 1, 7, 16..255, and conditions that do not hold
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

// ---- Host-facing machine control (123, 124) ---------------------------------------------

// 123: presentation hold on 0xFE / off 0xFF, otherwise the trap message.
ORVA_INLINE void trap_or_hold(Cpu& c, uint8_t low, uint32_t pc) {
  MachineHost* host = c.m.host;
  if (!host) return;
  if (low == 0xFE) return host->set_presentation_hold(true);
  if (low == 0xFF) return host->set_presentation_hold(false);
  char text[1024];
  std::snprintf(text, sizeof text, "InvOpcode: 0x%4.4X @ 0x%8.8X", static_cast<unsigned>(0x7B00 | low),
                static_cast<unsigned>(pc));
  host->show_message(text);
}

// 124/1: the rotate-and-add checksum of D[78] bytes at block(SEG1)[D[7C]],
// confined to the block.
ORVA_INLINE uint32_t checksum_bytes(const uint8_t* p, uint64_t n) {
  uint32_t s = 0;
  for (uint64_t i = 0; i < n; ++i) s = std::rotl(s, 1) + p[i];
  return s;
}
ORVA_INLINE void checksum(Cpu& c) {
  const uint32_t block = D(c, reg::SEG1);
  const uint32_t start = D(c, reg::CHECKSUM_START);
  const uint64_t n = std::min<uint64_t>(D(c, reg::CHECKSUM_LENGTH), c.m.blocks.available(block, start));
  const uint8_t* p = n ? c.m.blocks.resolve(block, start, 0) : nullptr;
  set_D(c, reg::RESULT32, p ? checksum_bytes(p, n) : 0);
}

// 124/0: the zero-terminated text at block(SEG0)[D[3C]] as one debug-log line,
// confined to the block (an unterminated text ends at the block's end).
ORVA_INLINE void debug_log_line(Cpu& c) {
  MachineHost* host = c.m.host;
  if (!host) return;
  const uint32_t block = D(c, reg::SEG0);
  const uint32_t start = D(c, reg::P1);
  const uint64_t room = c.m.blocks.available(block, start);
  const uint8_t* p = room ? c.m.blocks.resolve(block, start, 0) : nullptr;
  if (!p) return host->debug_log(std::string_view{});
  const void* end = std::memchr(p, 0, room);
  const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - p) : room;
  host->debug_log(std::string_view(reinterpret_cast<const char*>(p), length));
}

}  // namespace orva
