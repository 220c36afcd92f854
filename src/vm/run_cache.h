// Decoded runs: the unbudgeted instruction loop hands the code from the
// target of a backward jump or branch to `run_cached`, which executes it from
// a cache of decoded runs for as long as the code consists of the instructions
// listed in run_ops.h, and gives back where the instruction loop goes on.
//
// A run is a straight piece of code of at most RUN_BYTES bytes, decoded once
// into one entry per instruction (its handler's address and its operands as
// the form decodes them); a decrement, compare or other listed instruction
// followed by a jump or short branch becomes one entry. The run's exits (the
// branch target and the next instruction) remember the run they led to last,
// so a loop goes from run to run without a lookup.
//
// The image may write its own code at any time, by any means (stores, stack
// pushes, host services). Nothing tells the cache; instead, every run keeps a
// copy of the code bytes it was decoded from and compares them with VM memory
// whenever it is entered, except when it loops straight back into itself:
// then only its own instructions ran since it was last compared, and a store
// among them that reaches the run's own bytes leaves the run at once (the
// instruction loop goes on with the next instruction). What a run executes
// is therefore always the code that VM memory holds at that moment.
//
// Every instruction in a run executes through the instruction loop's own
// handler, on the register file, ConditionWord and signed_mode of the loop;
// no register operand in a run reaches D[0C], which holds the address of the
// instruction that left the run (or the next one) when control returns.
#pragma once

#include <cstdint>

#include "vm/machine.h"

namespace orva {

struct RunEnd {
  uint32_t pc;  // where the instruction loop goes on (D[0C] holds it)
  int32_t cw;
};

// Executes decoded runs from `pc` as long as they reach; returns at the first
// instruction that no run holds. Registers are read and written in place;
// `cw` and `sm` are the loop's condition state.
RunEnd run_cached(Machine& m, uint8_t* mem, uint8_t* regs, int32_t cw, bool sm, uint32_t pc);

}  // namespace orva
