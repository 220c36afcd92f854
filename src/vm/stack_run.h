// A run of FloatStack or DoubleStack instructions: the loop that executes
// consecutive stack instructions on the slots held in machine registers (see
// StackSlots in float_ops.h), together with the register increments,
// decrements and short branches between them.
#pragma once

#include <cstdint>

#include "vm/control_ops.h"
#include "vm/exec_core.h"
#include "vm/exec_forms.h"
#include "vm/float_ops.h"
#include "vm/integer_ops.h"

namespace orva {

constexpr bool run_instructions_match_table() {
  for (uint8_t op = 133; op <= 138; ++op)
    if (table_form(op) != Form::R) return false;
  return true;
}
static_assert(run_instructions_match_table(), "increments or decrements differ from the instruction table");

// Executes the stack instruction at `pc` and, unless ONE, the instructions
// that follow it as long as they are instructions of the same stack or
// instructions that cannot reach the slots: increments and decrements of a
// register and short branches (so a loop over stack code stays in one run,
// its counter and its branch included). D[0C] holds each instruction's
// address while it runs. A function of its own (the instruction loop calls it), so that
// its loop keeps the eight slots in machine registers without taking them
// from the instruction loop's, and threaded: every instruction ends with its
// own jump to the next one's code. It reads and may set the ConditionWord
// only; the result is the address after the last instruction and the CW.
struct StackRunEnd {
  uint32_t pc;
  int32_t cw;
};

template <typename F, bool ONE>
[[gnu::noinline]] StackRunEnd stack_run(Machine& m, uint8_t* mem, uint8_t* regs, int32_t cw, bool sm, uint32_t pc) {
  using S = StackSlots<F>;
  using Bits = typename S::Bits;
  Cpu c{m, mem, regs, cw, sm};
  S k(c);
  static const void* const ops[STACK_OPS] = {
      &&push_at_0, &&push_at_1, &&push_at_2, &&push_at_3, &&push_at_4, &&push_reg, &&push_imm, &&push_zero,
      &&pop_at_0,  &&pop_at_1,  &&pop_at_2,  &&pop_at_3,  &&pop_at_4,  &&pop_reg,  &&drop,     &&drop2,
      &&add,       &&sub,       &&mul,       &&div,       &&compare,   &&negate,   &&push_int, &&pop_int};
  // Increment and decrement (133..138), the short branches (in opcode order).
  static const void* const counters[6] = {&&inc_8, &&inc_16, &&inc_32, &&dec_8, &&dec_16, &&dec_32};
#define ORVA_BRANCH_LABELS(forward, backward, cond) &&branch_##forward, &&branch_##backward,
  static const void* const branches[SHORT_BRANCH_COUNT] = {ORVA_SHORT_BRANCHES(ORVA_BRANCH_LABELS)};
#undef ORVA_BRANCH_LABELS
  const uint8_t* code = c.mem + pc;

// Each instruction's own copy of the step to the next one.
#define ORVA_STACK_NEXT(n)                                                      \
  do {                                                                          \
    pc = static_cast<uint32_t>(pc + (n));                                       \
    if constexpr (!ONE) {                                                       \
      const uint16_t word = code_u16(c.mem + pc, 0);                            \
      const uint8_t op = static_cast<uint8_t>(word - S::FIRST);                 \
      const uint8_t opcode = static_cast<uint8_t>(word >> 8);                   \
      const uint8_t counter = static_cast<uint8_t>(opcode - 133);               \
      const uint8_t branch = static_cast<uint8_t>(opcode - SHORT_BRANCH_FIRST); \
      if (opcode == 254 && op < STACK_OPS) {                                    \
        set_D(c, reg::PC, pc);                                                  \
        code = c.mem + pc;                                                      \
        goto* ops[op];                                                          \
      }                                                                         \
      if (counter < 6 || branch < SHORT_BRANCH_COUNT) {                         \
        set_D(c, reg::PC, pc);                                                  \
        code = c.mem + pc;                                                      \
        goto*(counter < 6 ? counters[counter] : branches[branch]);              \
      }                                                                         \
    }                                                                           \
    goto done;                                                                  \
  } while (false)

  goto* ops[static_cast<uint8_t>(code[0] - S::FIRST)];

#define ORVA_STACK_ADDR(label, handler, form) \
  label:                                      \
  ORVA_STACK_NEXT((handler<F, AddressForm::form>(c, k, code)));
  ORVA_STACK_ADDR(push_at_0, stack_push_at, A0)
  ORVA_STACK_ADDR(push_at_1, stack_push_at, A1)
  ORVA_STACK_ADDR(push_at_2, stack_push_at, A2)
  ORVA_STACK_ADDR(push_at_3, stack_push_at, A3)
  ORVA_STACK_ADDR(push_at_4, stack_push_at, A4)
  ORVA_STACK_ADDR(pop_at_0, stack_pop_at, A0)
  ORVA_STACK_ADDR(pop_at_1, stack_pop_at, A1)
  ORVA_STACK_ADDR(pop_at_2, stack_pop_at, A2)
  ORVA_STACK_ADDR(pop_at_3, stack_pop_at, A3)
  ORVA_STACK_ADDR(pop_at_4, stack_pop_at, A4)
#undef ORVA_STACK_ADDR
push_reg:
  k.push(rget<Bits>(c, Operands<Form::S_X>(code, 0).x));
  ORVA_STACK_NEXT(4);
push_imm:
  k.push(static_cast<Bits>(Operands<S::IMM_FORM>(code, 0).imm));
  ORVA_STACK_NEXT(Operands<S::IMM_FORM>::length);
push_zero:
  k.push(0);
  ORVA_STACK_NEXT(2);
pop_reg:
  rset<Bits>(c, Operands<Form::S_X>(code, 0).x, k.pop());
  ORVA_STACK_NEXT(4);
drop:
  k.lower_from_top();
  ORVA_STACK_NEXT(2);
drop2:
  k.lower_from_top();
  k.lower_from_top();
  ORVA_STACK_NEXT(2);
#define ORVA_STACK_ARITH(label, op)                       \
  label : {                                               \
    const F r = arith<Arith::op>(k.value(6), k.value(7)); \
    k.lower_from_top();                                   \
    k.s[7] = r;                                           \
    ORVA_STACK_NEXT(2);                                   \
  }
  ORVA_STACK_ARITH(add, ADD)
  ORVA_STACK_ARITH(sub, SUB)
  ORVA_STACK_ARITH(mul, MUL)
  ORVA_STACK_ARITH(div, DIV)
#undef ORVA_STACK_ARITH
compare:
  c.cw = float_compare_cw(k.value(6), k.value(7));
  k.template lower_from_top<1>();
  ORVA_STACK_NEXT(2);
negate:
  k.s[7] = negate_float(k.s[7]);
  ORVA_STACK_NEXT(2);
// D[X] / Q[X] as a signed integer converted; the top converted back.
push_int:
  k.push(std::bit_cast<Bits>(static_cast<F>(rget<typename S::Int>(c, Operands<Form::S_X>(code, 0).x))));
  ORVA_STACK_NEXT(4);
pop_int : {
  const uint32_t x = Operands<Form::S_X>(code, 0).x;
  if constexpr (sizeof(F) == 4)
    rset<int32_t>(c, x, float_to_int32(k.value(7)));
  else
    rset<int64_t>(c, x, double_to_int64(k.value(7)));
  k.lower_from_top();
  ORVA_STACK_NEXT(4);
}

#define ORVA_RUN_COUNTER(label, T, U)                          \
  label:                                                       \
  int_unary<T, Unary::U>(c, Operands<Form::R>(code, code[0])); \
  ORVA_STACK_NEXT(2);
  ORVA_RUN_COUNTER(inc_8, uint8_t, INC)
  ORVA_RUN_COUNTER(inc_16, uint16_t, INC)
  ORVA_RUN_COUNTER(inc_32, uint32_t, INC)
  ORVA_RUN_COUNTER(dec_8, uint8_t, DEC)
  ORVA_RUN_COUNTER(dec_16, uint16_t, DEC)
  ORVA_RUN_COUNTER(dec_32, uint32_t, DEC)
#undef ORVA_RUN_COUNTER
// A branch gives the next address itself: a step of 0 from there.
#define ORVA_RUN_BRANCH(forward, backward, cond)                                                         \
  branch_##forward : pc = short_branch<Cond::cond, false>(c, Operands<Form::BRANCH>(code, code[0]), pc); \
  ORVA_STACK_NEXT(0);                                                                                    \
  branch_##backward : pc = short_branch<Cond::cond, true>(c, Operands<Form::BRANCH>(code, code[0]), pc); \
  ORVA_STACK_NEXT(0);
  ORVA_SHORT_BRANCHES(ORVA_RUN_BRANCH)
#undef ORVA_RUN_BRANCH
#undef ORVA_STACK_NEXT

done:
  k.flush(c);
  return {pc, c.cw};
}

}  // namespace orva
