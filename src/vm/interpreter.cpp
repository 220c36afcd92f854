// The instruction loop: one switch of 256 entries on the opcode byte, with
// second-level switches on the low byte for opcodes 123, 124, 251, 254 and
// 255 (the modes of 86 and 87 are decoded by the general instruction). Every
// case names the form and the flow that the instruction table gives it,
// checked at compile time, and decodes its operands through that form; the
// form also gives the length.
//
// The loop keeps the instruction address as a 32-bit VM address, the
// ConditionWord and signed_mode in locals (written back when the run ends and
// around host calls), and reads and writes registers in place. The budgeted
// variant counts instructions; the unbudgeted one has no counter at all.
// FloatStack and DoubleStack instructions go to `stack_run` (stack_run.h),
// which in the unbudgeted variant also executes the instructions that
// follow as long as they cannot reach the slots, and in the budgeted one
// exactly one. In the unbudgeted variant, a jump or short branch that goes
// backward hands its target to the decoded runs (run_cache.h), which execute
// the code from there for as long as it holds only the instructions listed
// in run_ops.h; the budgeted one decodes every instruction where it stands.
#include <cstdint>

#include "vm/control_ops.h"
#include "vm/exec_core.h"
#include "vm/exec_forms.h"
#include "vm/float_ops.h"
#include "vm/general_ops.h"
#include "vm/integer_ops.h"
#include "vm/machine.h"
#include "vm/memory_ops.h"
#include "vm/run_cache.h"
#include "vm/run_ops.h"
#include "vm/soft_float.h"
#include "vm/stack_run.h"

namespace orva {
namespace {

template <typename O>
ORVA_INLINE void no_operation(Cpu&, const O&) {}

template <bool SIGNED>
ORVA_INLINE void set_signed_mode(Cpu& c, const Operands<Form::S>&) {
  c.sm = SIGNED;
}

template <typename F, bool ONE>
ORVA_INLINE uint32_t stack_instructions(Cpu& c, uint32_t pc) {
  const StackRunEnd end = stack_run<F, ONE>(c.m, c.mem, c.regs, c.cw, c.sm, pc);
  c.cw = end.cw;
  return end.pc;
}

// Whether a handler that does (or does not) give the next address itself
// matches the table's flow for that row.
constexpr bool flow_matches(uint8_t opcode, uint8_t low, bool transfers) {
  const Flow f = table_flow(opcode, low);
  return f != Flow::STOP && (f != Flow::NEXT) == transfers;
}

// ---- Dispatch macros ----------------------------------------------------------------------
// The primary dispatch is threaded: every handler ends with its own indirect
// jump through the table of opcode labels (op_0 .. op_255). NEXT continues
// with the instruction at `pc`.

#define NEXT DISPATCH()

// Steps `pc` over n bytes; the address wraps at 2^32 like every VM address.
#define STEP_OVER(...) (pc = static_cast<uint32_t>(pc + (__VA_ARGS__)))

// Every case decodes its operands through the form the instruction table
// gives its row, so a case needs a row.
#define CHECK_ROW(opcode, low) static_assert(table_row(opcode, low).found, "no instruction table row for this handler")
#define CHECK_FLOW(opcode, low, transfers) \
  static_assert(flow_matches(opcode, low, transfers), "handler's control flow differs from the instruction table")

// Apart from the runs of stack instructions, every case has one of four
// shapes: an instruction that goes on to the next one, one that gives the
// next address, one that ends the run, and a group of five in the address
// forms. Each takes its operands' form from its row and checks its flow.

// An instruction that does not transfer control: decode, run, step over it.
#define STEP_CASE(label, opcode, low, ...)                     \
  label {                                                      \
    CHECK_ROW(opcode, low);                                    \
    CHECK_FLOW(opcode, low, false);                            \
    const Operands<table_form(opcode, low)> o(CODE, low_byte); \
    __VA_ARGS__(c, o);                                         \
    STEP_OVER(o.size());                                       \
    NEXT;                                                      \
  }

// An instruction that transfers control: its handler gives the next address.
#define JUMP_CASE(label, opcode, low, ...)                     \
  label {                                                      \
    CHECK_ROW(opcode, low);                                    \
    CHECK_FLOW(opcode, low, true);                             \
    const Operands<table_form(opcode, low)> o(CODE, low_byte); \
    pc = __VA_ARGS__(c, o, pc);                                \
    NEXT;                                                      \
  }

// An instruction that ends the run with `result`.
#define STOP_CASE(label, opcode, low, result, ...)                                                 \
  label {                                                                                          \
    CHECK_ROW(opcode, low);                                                                        \
    static_assert(table_flow(opcode, low) == Flow::STOP, "handler does not stop, the table does"); \
    const Operands<table_form(opcode, low)> o(CODE, low_byte);                                     \
    __VA_ARGS__(c, o);                                                                             \
    status = result;                                                                               \
    goto stop;                                                                                     \
  }

#define OP(opcode, ...) STEP_CASE(op_##opcode:, opcode, 0, __VA_ARGS__)
#define JOP(opcode, ...) JUMP_CASE(op_##opcode:, opcode, 0, __VA_ARGS__)
#define SUB(opcode, sub, ...) STEP_CASE(case sub:, opcode, sub, __VA_ARGS__)
#define JSUB(opcode, sub, ...) JUMP_CASE(case sub:, opcode, sub, __VA_ARGS__)
#define STOP_SUB(opcode, sub, result, ...) STOP_CASE(case sub:, opcode, sub, result, __VA_ARGS__)
// In a switch on the low byte: the row whose low byte is an operand.
#define OTHER_LOW(opcode, ...) STEP_CASE(default:, opcode, 0, __VA_ARGS__)
// In a switch on the low byte: the words the table leaves out, no-operations.
#define RESERVED(opcode) \
  default: STEP_OVER(unlisted_length(opcode)); NEXT;

// The entries of the run list (run_ops.h): a store is an ordinary step here.
#define RUN_STORE(opcode, T, address, ...) OP(opcode, __VA_ARGS__)
#define RUN_SUB254(sub, ...) SUB(254, sub, __VA_ARGS__)

// A jump or branch that can close a loop. In the unbudgeted loop, when it
// goes backward (or to itself) the instructions from its target on run as
// decoded runs (run_cache.h) for as long as they can; the run engine gives
// back the address where this loop goes on.
#define LOOP_JOP(opcode, ...)                                                                     \
  op_##opcode : {                                                                                 \
    CHECK_ROW(opcode, 0);                                                                         \
    CHECK_FLOW(opcode, 0, true);                                                                  \
    const Operands<table_form(opcode)> o(CODE, low_byte);                                         \
    const uint32_t from = static_cast<uint32_t>(pc);                                              \
    pc = __VA_ARGS__(c, o, from);                                                                 \
    if constexpr (!BUDGETED) {                                                                    \
      if (static_cast<uint32_t>(pc) <= from) {                                                    \
        const RunEnd end = run_cached(c.m, c.mem, c.regs, c.cw, c.sm, static_cast<uint32_t>(pc)); \
        c.cw = end.cw;                                                                            \
        pc = end.pc;                                                                              \
      }                                                                                           \
    }                                                                                             \
    NEXT;                                                                                         \
  }

// A short branch's two opcodes: forward, and backward (which can close a loop).
#define SHORT_BRANCH_PAIR(forward, backward, cond) \
  JOP(forward, short_branch<Cond::cond, false>)    \
  LOOP_JOP(backward, short_branch<Cond::cond, true>)

// Three consecutive opcodes for 8, 16 and 32 bits: handler<T, extra...>
// (the same expansion as the run list's).
#define OP3(...) ORVA_RUN_W3(OP, __VA_ARGS__)
#define JOP3(op8, op16, op32, handler, ...)               \
  ORVA_CHECK_W3(op8, op16, op32);                         \
  JOP(op8, handler<uint8_t __VA_OPT__(, ) __VA_ARGS__>)   \
  JOP(op16, handler<uint16_t __VA_OPT__(, ) __VA_ARGS__>) \
  JOP(op32, handler<uint32_t __VA_OPT__(, ) __VA_ARGS__>)
#define SUB3(opcode, first, handler, ...)                              \
  SUB(opcode, first, handler<uint8_t __VA_OPT__(, ) __VA_ARGS__>)      \
  SUB(opcode, first + 1, handler<uint16_t __VA_OPT__(, ) __VA_ARGS__>) \
  SUB(opcode, first + 2, handler<uint32_t __VA_OPT__(, ) __VA_ARGS__>)

// A group of five sub-operations in the address forms A0..A4:
// handler<extra..., AddressForm>(c, code).
#define ADDR_CASE(opcode, base, k, af, handler, ...)                                                             \
  case base + k: {                                                                                               \
    static_assert(table_form(opcode, base + k) == Form::S_ADDR && table_row(opcode, base + k).address_form == k, \
                  "address-form group differs from the instruction table");                                      \
    CHECK_FLOW(opcode, base + k, false);                                                                         \
    handler<__VA_ARGS__ __VA_OPT__(, ) AddressForm::af>(c, CODE);                                                \
    STEP_OVER(address_form_length(AddressForm::af));                                                             \
    NEXT;                                                                                                        \
  }
#define GROUP5(opcode, base, handler, ...)             \
  ADDR_CASE(opcode, base, 0, A0, handler, __VA_ARGS__) \
  ADDR_CASE(opcode, base, 1, A1, handler, __VA_ARGS__) \
  ADDR_CASE(opcode, base, 2, A2, handler, __VA_ARGS__) \
  ADDR_CASE(opcode, base, 3, A3, handler, __VA_ARGS__) \
  ADDR_CASE(opcode, base, 4, A4, handler, __VA_ARGS__)

template <bool BUDGETED>
ExecResult execute(Machine& m, uint64_t budget) {
  Cpu c{m, m.memory.base(), m.regs.data(), m.cw, m.signed_mode};
  uint64_t pc = D(c, reg::PC);
  uint64_t executed = 0;
  ExecStatus status = ExecStatus::Halted;

  static const void* const dispatch[256] = {
      &&op_0,   &&op_1,   &&op_2,   &&op_3,   &&op_4,   &&op_5,   &&op_6,   &&op_7,   &&op_8,   &&op_9,   &&op_10,
      &&op_11,  &&op_12,  &&op_13,  &&op_14,  &&op_15,  &&op_16,  &&op_17,  &&op_18,  &&op_19,  &&op_20,  &&op_21,
      &&op_22,  &&op_23,  &&op_24,  &&op_25,  &&op_26,  &&op_27,  &&op_28,  &&op_29,  &&op_30,  &&op_31,  &&op_32,
      &&op_33,  &&op_34,  &&op_35,  &&op_36,  &&op_37,  &&op_38,  &&op_39,  &&op_40,  &&op_41,  &&op_42,  &&op_43,
      &&op_44,  &&op_45,  &&op_46,  &&op_47,  &&op_48,  &&op_49,  &&op_50,  &&op_51,  &&op_52,  &&op_53,  &&op_54,
      &&op_55,  &&op_56,  &&op_57,  &&op_58,  &&op_59,  &&op_60,  &&op_61,  &&op_62,  &&op_63,  &&op_64,  &&op_65,
      &&op_66,  &&op_67,  &&op_68,  &&op_69,  &&op_70,  &&op_71,  &&op_72,  &&op_73,  &&op_74,  &&op_75,  &&op_76,
      &&op_77,  &&op_78,  &&op_79,  &&op_80,  &&op_81,  &&op_82,  &&op_83,  &&op_84,  &&op_85,  &&op_86,  &&op_87,
      &&op_88,  &&op_89,  &&op_90,  &&op_91,  &&op_92,  &&op_93,  &&op_94,  &&op_95,  &&op_96,  &&op_97,  &&op_98,
      &&op_99,  &&op_100, &&op_101, &&op_102, &&op_103, &&op_104, &&op_105, &&op_106, &&op_107, &&op_108, &&op_109,
      &&op_110, &&op_111, &&op_112, &&op_113, &&op_114, &&op_115, &&op_116, &&op_117, &&op_118, &&op_119, &&op_120,
      &&op_121, &&op_122, &&op_123, &&op_124, &&op_125, &&op_126, &&op_127, &&op_128, &&op_129, &&op_130, &&op_131,
      &&op_132, &&op_133, &&op_134, &&op_135, &&op_136, &&op_137, &&op_138, &&op_139, &&op_140, &&op_141, &&op_142,
      &&op_143, &&op_144, &&op_145, &&op_146, &&op_147, &&op_148, &&op_149, &&op_150, &&op_151, &&op_152, &&op_153,
      &&op_154, &&op_155, &&op_156, &&op_157, &&op_158, &&op_159, &&op_160, &&op_161, &&op_162, &&op_163, &&op_164,
      &&op_165, &&op_166, &&op_167, &&op_168, &&op_169, &&op_170, &&op_171, &&op_172, &&op_173, &&op_174, &&op_175,
      &&op_176, &&op_177, &&op_178, &&op_179, &&op_180, &&op_181, &&op_182, &&op_183, &&op_184, &&op_185, &&op_186,
      &&op_187, &&op_188, &&op_189, &&op_190, &&op_191, &&op_192, &&op_193, &&op_194, &&op_195, &&op_196, &&op_197,
      &&op_198, &&op_199, &&op_200, &&op_201, &&op_202, &&op_203, &&op_204, &&op_205, &&op_206, &&op_207, &&op_208,
      &&op_209, &&op_210, &&op_211, &&op_212, &&op_213, &&op_214, &&op_215, &&op_216, &&op_217, &&op_218, &&op_219,
      &&op_220, &&op_221, &&op_222, &&op_223, &&op_224, &&op_225, &&op_226, &&op_227, &&op_228, &&op_229, &&op_230,
      &&op_231, &&op_232, &&op_233, &&op_234, &&op_235, &&op_236, &&op_237, &&op_238, &&op_239, &&op_240, &&op_241,
      &&op_242, &&op_243, &&op_244, &&op_245, &&op_246, &&op_247, &&op_248, &&op_249, &&op_250, &&op_251, &&op_252,
      &&op_253, &&op_254, &&op_255};
  uint8_t low_byte = 0;

// The instruction's bytes in VM memory. `pc` is a 32-bit address held in a
// 64-bit local (every update wraps it to 32 bits), so it indexes VM memory
// without a zero extension and no separate code pointer has to be kept.
#define CODE (c.mem + pc)

// One 8-byte read gives both bytes of the opcode word (the guard tail of VM
// memory covers it at any address; the bytes past the word are not used).
// D[0C] holds the address of every instruction while it runs.
//
// The empty asm tells the compiler that the memory and register-file
// pointers and `pc` live in machine registers at every dispatch; without it
// the register allocator of this large function keeps them in stack slots
// and reloads them in every handler.
#define DISPATCH()                                          \
  do {                                                      \
    if (BUDGETED && executed == budget) goto out_of_budget; \
    if constexpr (BUDGETED) ++executed;                     \
    asm("" : "+r"(c.mem), "+r"(c.regs), "+r"(pc));          \
    set_D(c, reg::PC, pc);                                  \
    const uint64_t head = code_u64(CODE, 0);                \
    low_byte = static_cast<uint8_t>(head);                  \
    goto* dispatch[(head >> 8) & 0xFF];                     \
  } while (false)

  DISPATCH();
  {
    OP(0, no_operation)
    OP(1, no_operation)
    OP(2, no_operation)
    // The instructions a decoded run may hold (run_ops.h).
    ORVA_RUN_OPS(OP, RUN_STORE)
    OP(54, count_bits<uint16_t>)
    OP(55, count_bits<uint8_t>)
    OP3(59, 60, 61, load_rs, Space::SEG1, Base::RS)
    OP3(62, 63, 64, load_rs, Space::SEG2, Base::RS)
    OP3(71, 72, 73, store_rs, Space::SEG1, Base::RS)
    OP3(74, 75, 76, store_rs, Space::SEG2, Base::RS)

    // Both opcodes of the general instruction share one handler.
    static_assert(table_form(87) == table_form(86));
    CHECK_FLOW(87, 0, false);
    STEP_CASE(op_86:op_87:, 86, 0, general_instruction)

    OP3(91, 92, 93, load_rs, Space::SEG1, Base::RS)
    OP3(94, 95, 96, load_rs, Space::SEG2, Base::RS)
    OP3(103, 104, 105, store_rs, Space::SEG1, Base::RS)
    OP3(106, 107, 108, store_rs, Space::SEG2, Base::RS)
    OP(119, lowest_set_bit)
    OP(120, clear_range)
    OP(121, save_range)
    OP(122, restore_range)

  op_123:
    switch (low_byte) {
      SUB(123, 0xFE, presentation_hold<true>)
      SUB(123, 0xFF, presentation_hold<false>)
      OTHER_LOW(123, trap_message)
    }
  op_124:
    switch (low_byte) {
      SUB(124, 0, debug_log_line)
      SUB(124, 1, checksum)
      RESERVED(124)
    }

    OP(125, save_condition)
    OP(126, restore_condition)
    JOP3(127, 128, 129, return_with, 0)
    JOP3(130, 131, 132, return_with, 1)
    OP3(145, 146, 147, push_reg)
    OP3(148, 149, 150, pop_reg)
    OP3(155, 156, 157, load_absolute, Space::SEG1)
    OP3(158, 159, 160, load_absolute, Space::SEG2)
    OP3(167, 168, 169, store_absolute, Space::SEG1)
    OP3(170, 171, 172, store_absolute, Space::SEG2)
    JOP3(176, 177, 178, jump_indexed)
    JOP3(179, 180, 181, jump_keyed)
    JOP(182, call_computed)
    JOP(183, call_table_entry)
    LOOP_JOP(231, jump_absolute)
    ORVA_SHORT_BRANCHES(SHORT_BRANCH_PAIR)

    OP(250, service_call)

  // Before version 3 every opcode-251 word is a call (mode 0).
  op_251:
    if (low_byte != 0 && !version_has_call_modes(c.mem[VERSION_MAJOR_ADDRESS])) low_byte = 0;
    switch (low_byte) {
      JSUB(251, 0, call_absolute)
      SUB(251, 1, no_operation)
      JSUB(251, 2, jump_through)
      JSUB(251, 3, jump_through)
      JSUB(251, 4, jump_through)
      JSUB(251, 5, jump_through)
      JSUB(251, 6, jump_through)
      JSUB(251, 8, conditional_jump<Cond::ZERO>)
      JSUB(251, 9, conditional_jump<Cond::NOT_ZERO>)
      JSUB(251, 10, conditional_jump<Cond::NEGATIVE>)
      JSUB(251, 11, conditional_jump<Cond::NOT_POSITIVE>)
      JSUB(251, 12, conditional_jump<Cond::POSITIVE>)
      JSUB(251, 13, conditional_jump<Cond::NOT_NEGATIVE>)
      JSUB(251, 14, conditional_jump<Cond::EVEN>)
      JSUB(251, 15, conditional_jump<Cond::ODD>)
      RESERVED(251)
    }
    JOP(252, call_memory_word)
    JOP(253, return_to_caller)

  op_254:
    switch (low_byte) {
      STOP_SUB(254, 2, ExecStatus::Quit, request_quit)
      STOP_SUB(254, 3, ExecStatus::Halted, no_operation)
      SUB(254, 4, enter_frame)
      SUB(254, 5, leave_frame)
      SUB(254, 6, set_signed_mode<false>)
      SUB(254, 7, set_signed_mode<true>)
      SUB3(254, 16, register_pointer, PointerStep::PRE_DECREMENT, true)
      SUB3(254, 19, register_pointer, PointerStep::NONE, true)
      SUB3(254, 22, register_pointer, PointerStep::POST_INCREMENT, true)
      SUB3(254, 25, register_pointer, PointerStep::PRE_DECREMENT, false)
      SUB3(254, 28, register_pointer, PointerStep::NONE, false)
      SUB3(254, 31, register_pointer, PointerStep::POST_INCREMENT, false)
      SUB(254, 34, data_push_imm<uint16_t>)
      SUB(254, 35, data_push_imm<uint16_t>)
      SUB(254, 36, data_push_imm<uint32_t>)
      GROUP5(254, 37, data_push_at, uint8_t)
      GROUP5(254, 42, data_push_at, uint16_t)
      GROUP5(254, 47, data_push_at, uint32_t)
      GROUP5(254, 52, data_pop_at, uint8_t)
      GROUP5(254, 57, data_pop_at, uint16_t)
      GROUP5(254, 62, data_pop_at, uint32_t)
      GROUP5(254, 67, memory_unary, uint8_t, Unary::INC)
      GROUP5(254, 72, memory_unary, uint16_t, Unary::INC)
      GROUP5(254, 77, memory_unary, uint32_t, Unary::INC)
      GROUP5(254, 82, memory_unary, uint8_t, Unary::DEC)
      GROUP5(254, 87, memory_unary, uint16_t, Unary::DEC)
      GROUP5(254, 92, memory_unary, uint32_t, Unary::DEC)
      SUB3(254, 97, data_push_reg)
      SUB3(254, 100, data_pop_reg)
      JSUB(254, 103, data_call)
      JSUB(254, 104, data_call_memory)
      JSUB(254, 105, data_call_computed)
      JSUB(254, 106, data_call_table_entry)
      JSUB(254, 107, data_return)
      ORVA_RUN_OPS_254(RUN_SUB254)
      // The FloatStack and the DoubleStack: a run of consecutive instructions
      // of one stack works on its slots in host registers; a bounded run
      // executes them one at a time.
      case FloatStack::FIRST... FloatStack::FIRST + STACK_OPS - 1:
        pc = stack_instructions<float, BUDGETED>(c, static_cast<uint32_t>(pc));
        NEXT;
        SUB(254, 144, soft_binary<soft_add>)
        SUB(254, 145, soft_binary<soft_sub>)
        SUB(254, 146, soft_binary<soft_mul>)
        SUB(254, 147, soft_binary<soft_div>)
        SUB(254, 148, soft_unary<soft_neg>)
        SUB(254, 149, soft_unary<soft_sqrt>)
        GROUP5(254, 170, memory_unary, uint8_t, Unary::NEG)
        GROUP5(254, 175, memory_unary, uint16_t, Unary::NEG)
        GROUP5(254, 180, memory_unary, uint32_t, Unary::NEG)
        GROUP5(254, 185, memory_unary, uint8_t, Unary::NOT)
        GROUP5(254, 190, memory_unary, uint16_t, Unary::NOT)
        GROUP5(254, 195, memory_unary, uint32_t, Unary::NOT)
        GROUP5(254, 200, memory_test, uint8_t)
        GROUP5(254, 205, memory_test, uint16_t)
        GROUP5(254, 210, memory_test, uint32_t)
      case DoubleStack::FIRST... DoubleStack::FIRST + STACK_OPS - 1:
        pc = stack_instructions<double, BUDGETED>(c, static_cast<uint32_t>(pc));
        NEXT;
        SUB(254, 240, widen_float)
        SUB(254, 241, narrow_double)
        RESERVED(254)
    }

  op_255:
    switch (low_byte) {
      SUB(255, 0, int64_reg_reg<Op64::SHL>)
      SUB(255, 1, int64_reg_reg<Op64::SHR>)
      SUB(255, 2, int64_reg_reg<Op64::ROL>)
      SUB(255, 3, int64_reg_reg<Op64::ROR>)
      SUB(255, 4, int64_reg_reg<Op64::ADD>)
      SUB(255, 5, int64_reg_reg<Op64::SUB>)
      SUB(255, 6, int64_reg_reg<Op64::MUL>)
      SUB(255, 7, int64_reg_reg<Op64::DIV>)
      SUB(255, 8, int64_reg_reg<Op64::REM>)
      SUB(255, 9, int64_reg_reg<Op64::OR>)
      SUB(255, 10, int64_reg_reg<Op64::AND>)
      SUB(255, 11, int64_reg_reg<Op64::XOR>)
      SUB(255, 12, int64_reg_reg<Op64::CMP>)
      SUB(255, 13, int64_reg_reg<Op64::TEST>)
      SUB(255, 14, xchg64)
      SUB(255, 15, move64)
      SUB(255, 16, zero_extend64<uint8_t>)
      SUB(255, 17, zero_extend64<uint16_t>)
      SUB(255, 18, zero_extend64<uint32_t>)
      SUB(255, 19, load64<false>)
      SUB(255, 20, no_operation)
      SUB(255, 21, no_operation)
      SUB(255, 22, load64<true>)
      SUB(255, 23, store64<false>)
      SUB(255, 24, no_operation)
      SUB(255, 25, no_operation)
      SUB(255, 26, store64<true>)
      SUB(255, 27, store64_advance)
      SUB(255, 28, retreat_load64)
      SUB(255, 29, load64<false>)
      SUB(255, 30, no_operation)
      SUB(255, 31, no_operation)
      SUB(255, 32, load64<true>)
      SUB(255, 33, store64<false>)
      SUB(255, 34, no_operation)
      SUB(255, 35, no_operation)
      SUB(255, 36, store64<true>)
      SUB(255, 37, store64_advance)
      SUB(255, 38, retreat_load64)
      JSUB(255, 39, return_with64<0>)
      JSUB(255, 40, return_with64<1>)
      SUB(255, 41, unary64<Unary::INC>)
      SUB(255, 42, unary64<Unary::DEC>)
      SUB(255, 43, unary64<Unary::NOT>)
      SUB(255, 44, unary64<Unary::NEG>)
      SUB(255, 45, push64)
      SUB(255, 46, pop64)
      SUB(255, 47, load64_x<false>)
      SUB(255, 48, no_operation)
      SUB(255, 49, no_operation)
      SUB(255, 50, load64_x<true>)
      SUB(255, 51, store64_x<false>)
      SUB(255, 52, no_operation)
      SUB(255, 53, no_operation)
      SUB(255, 54, store64_x<true>)
      JSUB(255, 55, jump_indexed64)
      JSUB(255, 56, jump_keyed64)
      SUB(255, 57, extend64<int8_t>)
      SUB(255, 58, extend64<int16_t>)
      SUB(255, 59, extend64<uint32_t>)
      SUB(255, 60, load_immediate64)
      SUB(255, 61, int64_reg_count<Op64::SHL>)
      SUB(255, 62, int64_reg_count<Op64::SHR>)
      SUB(255, 63, int64_reg_count<Op64::ROL>)
      SUB(255, 64, int64_reg_count<Op64::ROR>)
      SUB(255, 65, int64_reg_imm<Op64::ADD>)
      SUB(255, 66, int64_reg_imm<Op64::SUB>)
      SUB(255, 67, int64_reg_imm<Op64::MUL>)
      SUB(255, 68, int64_reg_imm<Op64::DIV>)
      SUB(255, 69, int64_reg_imm<Op64::REM>)
      SUB(255, 70, int64_reg_imm<Op64::OR>)
      SUB(255, 71, int64_reg_imm<Op64::AND>)
      SUB(255, 72, int64_reg_imm<Op64::XOR>)
      SUB(255, 73, int64_reg_imm<Op64::CMP>)
      SUB(255, 74, int64_reg_imm<Op64::TEST>)
      SUB(255, 81, data_push_imm<uint64_t>)
      GROUP5(255, 82, data_push_at, uint64_t)
      GROUP5(255, 87, data_pop_at, uint64_t)
      GROUP5(255, 92, memory_unary, uint64_t, Unary::INC)
      GROUP5(255, 97, memory_unary, uint64_t, Unary::DEC)
      GROUP5(255, 102, memory_unary, uint64_t, Unary::NEG)
      GROUP5(255, 107, memory_unary, uint64_t, Unary::NOT)
      GROUP5(255, 112, memory_test, uint64_t)
      RESERVED(255)
    }
  }

out_of_budget:
  status = ExecStatus::BudgetExhausted;
  set_D(c, reg::PC, pc);
stop:
  write_back_condition(c);
  return {status, rget<uint16_t>(c, reg::RUN_RESULT), executed};
}

}  // namespace

uint16_t vm_execute(Machine& m) { return execute<false>(m, 0).result; }

ExecResult vm_execute_bounded(Machine& m, uint64_t max_instructions) { return execute<true>(m, max_instructions); }

}  // namespace orva
