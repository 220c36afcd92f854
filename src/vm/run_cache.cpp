// The decoded-run cache and the engine that executes it (see run_cache.h).
//
// The cache is a direct-mapped table of RUN_SLOTS runs per thread, keyed by
// the run's start address; a run that maps to an occupied slot replaces the
// one there. Links between runs are pointers into this table, which lives as
// long as the thread: a link whose slot was replaced is recognised by the
// slot's address and code, never followed blindly. The table belongs to one
// VM memory and one memory size at a time; a run for another resets it.
// Runs hold only code that lies inside the image's memory (below
// VmMemory::size()), which nothing but a write can change.
#include "vm/run_cache.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "vm/control_ops.h"
#include "vm/exec_core.h"
#include "vm/exec_forms.h"
#include "vm/run_ops.h"

namespace orva {
namespace {

constexpr uint32_t RUN_BYTES = 64;
constexpr uint32_t RUN_WORDS = RUN_BYTES / 8;
constexpr uint32_t RUN_OPS = 16;  // including the entry that ends the run
constexpr uint32_t RUN_SLOTS = 512;
constexpr size_t OPERAND_BYTES = 12;
constexpr uint32_t MAX_STORE = 4;  // the widest store a run holds, in bytes
// Kinds of instruction: the opcode, or 256 + the sub-operation of opcode 254.
constexpr uint32_t KINDS = 512;

struct RunOp {
  const void* label;
  alignas(4) unsigned char operands[OPERAND_BYTES];  // an Operands<F> of the handler's form
  uint8_t end;  // offset in the run of the next instruction (the leaving entry: of its own)
};

struct Run;
struct RunExit {
  uint32_t pc;
  Run* link;  // the run this exit led to last (checked before it is followed)
};

struct Run {
  bool used = false;
  uint32_t pc = 0;
  uint32_t length = 0;  // code bytes; 0: no run starts at pc (code holds the first instruction)
  // A store of up to MAX_STORE bytes at `a` may reach the run's code when
  // a - guard_start < guard_length (unsigned): the code widened downwards by
  // MAX_STORE - 1 bytes, which covers every store width with one compare.
  uint32_t guard_start = 0;
  uint32_t guard_length = 0;
  uint32_t words = 0;  // 8-byte words of code compared on entry, the last one under last_mask
  uint64_t last_mask = 0;
  uint64_t code[RUN_WORDS] = {};
  // Where the run's last entry goes on: the end chosen at decoding for the
  // condition of the branch and for whether its target is the run's own
  // start. It takes exits[1] (the target; for a run that goes on into the
  // next, that one) where the condition holds, else exits[0] (the instruction
  // after the branch).
  const void* take = nullptr;
  RunExit exits[2] = {};
  RunOp ops[RUN_OPS] = {};
};

struct RunLabels {
  const void* step[KINDS];          // nullptr: the kind is not held in runs
  const void* fused[KINDS];         // the same, then the branch that follows it
  const void* take[COND_COUNT][2];  // [condition][1: the branch goes back to the run's start]
  const void* leave;
};

struct RunCache {
  const uint8_t* mem = nullptr;
  uint32_t limit = 0;
  Run slots[RUN_SLOTS];
  RunLabels labels{};  // the engine's entries, gathered once when the cache is made
};

ORVA_INLINE uint32_t slot_of(uint32_t pc) { return ((pc >> 1) ^ (pc >> 10)) & (RUN_SLOTS - 1); }

// Whether the slot holds the run at `pc` and VM memory still holds the code
// it was decoded from.
ORVA_INLINE bool matches(const Run& r, const uint8_t* mem, uint32_t pc) {
  if (!r.used || r.pc != pc) return false;
  const uint8_t* p = mem + pc;
  const uint32_t last = r.words - 1;
  uint64_t diff = (code_u64(p, 8 * last) ^ r.code[last]) & r.last_mask;
  for (uint32_t i = 0; i < last; ++i) diff |= code_u64(p, 8 * i) ^ r.code[i];
  return diff == 0;
}

template <Form F>
ORVA_INLINE const Operands<F>& operands_of(const RunOp* op) {
  return *std::launder(reinterpret_cast<const Operands<F>*>(op->operands));
}
template <Form F>
void put_operands(RunOp& op, const uint8_t* code) {
  static_assert(sizeof(Operands<F>) <= OPERAND_BYTES && alignof(Operands<F>) <= 4);
  static_assert(std::is_trivially_copyable_v<Operands<F>> && std::is_trivially_destructible_v<Operands<F>>);
  new (op.operands) Operands<F>(code, code[0]);
}
// How each kind of run instruction keeps its operands: as the form its row
// has, for every entry of the run list and only for those.
using PutOperands = void (*)(RunOp&, const uint8_t*);
struct OperandWriters {
  PutOperands of_kind[KINDS];
};
constexpr OperandWriters make_operand_writers() {
  OperandWriters w{};
#define ORVA_PUT_STEP(opcode, ...) w.of_kind[opcode] = &put_operands<table_form(opcode)>;
#define ORVA_PUT_STORE(opcode, T, address, ...) ORVA_PUT_STEP(opcode)
#define ORVA_PUT_SUB254(sub, ...) w.of_kind[256 + sub] = &put_operands<table_form(254, sub)>;
  ORVA_RUN_OPS(ORVA_PUT_STEP, ORVA_PUT_STORE)
  ORVA_RUN_OPS_254(ORVA_PUT_SUB254)
#undef ORVA_PUT_STEP
#undef ORVA_PUT_STORE
#undef ORVA_PUT_SUB254
  return w;
}
constexpr OperandWriters OPERAND_WRITERS = make_operand_writers();

// Whether a register operand of the instruction reaches D[0C] (any access of
// up to 4 bytes from it): such instructions stay with the instruction loop,
// where D[0C] holds their own address.
bool reaches_pc_register(Form f, const uint8_t* code) {
  const FormInfo& info = form_info(f);
  for (size_t i = 0; i < info.field_count; ++i) {
    const Field k = info.fields[i];
    if (!is_register_field(k)) continue;
    const uint32_t at = field_offset(info, i);
    const uint32_t off = k == Field::LOW_REG ? code[0] : k == Field::WORD_REG ? code_u16(code, at) : code[at];
    if (off + 4 > reg::PC && off < reg::PC + 4) return true;
  }
  return false;
}

ORVA_INLINE uint32_t kind_of(uint16_t word) {
  const uint32_t opcode = word >> 8;
  return opcode == 254 ? 256 + (word & 0xFF) : opcode;
}

// Decodes the run that starts at `pc` into `r`, which it replaces. Only code
// below `limit` is taken. With no instruction to hold, `r` records the first
// instruction's bytes (up to 8) with length 0, so that the next entry at `pc`
// goes back to the instruction loop at once unless they change.
void decode_run(Run& r, const uint8_t* mem, uint32_t pc, uint32_t limit, const RunLabels& labels) {
  r.used = true;
  r.pc = pc;
  r.take = nullptr;
  r.exits[0] = {};
  r.exits[1] = {};
  const uint8_t* base = mem + pc;
  uint32_t kinds[RUN_OPS];
  uint32_t at = 0;
  uint32_t n = 0;
  enum class End { LEAVE, NEXT, BRANCH } end = End::LEAVE;
  for (;;) {
    const uint8_t* code = base + at;
    const uint16_t word = code_u16(code, 0);
    const uint8_t opcode = static_cast<uint8_t>(word >> 8);
    const uint32_t len = instruction_length(word);
    if (uint64_t{pc} + at + len >= limit) break;
    if (at + len > RUN_BYTES) {
      end = End::NEXT;
      break;
    }
    if (opcode == 231 || is_short_branch(opcode)) {
      // jmp, or a short branch: ends the run with its two exits, and joins
      // the entry before it when there is one.
      const uint32_t here = pc + at;
      uint32_t target;
      Cond cond = Cond::ALWAYS;
      if (opcode == 231) {
        target = Operands<Form::A32>(code, code[0]).addr;
      } else {
        const Operands<Form::BRANCH> o(code, code[0]);
        target =
            short_branch_goes_back(opcode) ? short_branch_target<true>(o, here) : short_branch_target<false>(o, here);
        cond = short_branch_condition(opcode);
      }
      r.exits[1].pc = target;
      r.exits[0].pc = here + len;
      r.take = labels.take[static_cast<uint32_t>(cond)][target == pc ? 1 : 0];
      if (n > 0) {
        r.ops[n - 1].label = labels.fused[kinds[n - 1]];
      } else {
        r.ops[n].label = r.take;
        r.ops[n].end = static_cast<uint8_t>(at + len);
        ++n;
      }
      at += len;
      end = End::BRANCH;
      break;
    }
    const uint32_t kind = kind_of(word);
    if (!labels.step[kind]) break;
    if (n == RUN_OPS - 1) {
      end = End::NEXT;
      break;
    }
    const RowMatch row = find_row(word);
    if (!row.found || reaches_pc_register(row.row->form, code)) break;
    OPERAND_WRITERS.of_kind[kind](r.ops[n], code);
    r.ops[n].label = labels.step[kind];
    r.ops[n].end = static_cast<uint8_t>(at + len);
    kinds[n] = kind;
    ++n;
    at += len;
  }
  if (n == 0) {
    // Nothing to hold: remember the first instruction's bytes.
    const uint32_t len = instruction_length(code_u16(base, 0));
    r.length = 0;
    r.guard_length = 0;
    r.words = 1;
    r.last_mask = len >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
    r.code[0] = code_u64(base, 0) & r.last_mask;
    return;
  }
  if (end == End::LEAVE) {
    r.ops[n].label = labels.leave;
    r.ops[n].end = static_cast<uint8_t>(at);
  } else if (end == End::NEXT) {
    // The run goes on in the run at the next instruction.
    r.take = labels.take[static_cast<uint32_t>(Cond::ALWAYS)][0];
    r.ops[n].label = r.take;
    r.ops[n].end = static_cast<uint8_t>(at);
    r.exits[1].pc = pc + at;
  }
  r.length = at;
  r.guard_start = pc - (MAX_STORE - 1);
  r.guard_length = at + (MAX_STORE - 1);
  r.words = (at + 7) / 8;
  r.last_mask = at % 8 == 0 ? ~uint64_t{0} : (uint64_t{1} << (8 * (at % 8))) - 1;
  std::memcpy(r.code, base, r.words * 8);
  r.code[r.words - 1] &= r.last_mask;
}

}  // namespace

RunEnd run_cached(Machine& m, uint8_t* mem, uint8_t* regs, int32_t cw, bool sm, uint32_t pc) {
  thread_local std::unique_ptr<RunCache> cache_of_thread;
  const bool new_cache = !cache_of_thread;
  if (new_cache) cache_of_thread = std::make_unique<RunCache>();
  RunCache& cache = *cache_of_thread;
  const uint32_t limit = m.memory.size();
  if (cache.mem != mem || cache.limit != limit) {
    for (Run& r : cache.slots) r.used = false;
    cache.mem = mem;
    cache.limit = limit;
  }
  Cpu c{m, mem, regs, cw, sm};
  Run* run = &cache.slots[slot_of(pc)];
  const RunOp* op;
  const RunExit* exit;

// The entries exist only in this function, so the decoder's table of them
// is filled here, once for the thread's cache.
#define RUN_LABELS_STEP(opcode, ...)           \
  cache.labels.step[opcode] = &&step_##opcode; \
  cache.labels.fused[opcode] = &&fused_##opcode;
#define RUN_LABELS_STORE(opcode, T, address, ...) RUN_LABELS_STEP(opcode)
#define RUN_LABELS_SUB254(sub, ...)                \
  cache.labels.step[256 + sub] = &&step_254_##sub; \
  cache.labels.fused[256 + sub] = &&fused_254_##sub;
#define RUN_LABELS_TAKE(cond)                                              \
  cache.labels.take[static_cast<uint32_t>(Cond::cond)][0] = &&take_##cond; \
  cache.labels.take[static_cast<uint32_t>(Cond::cond)][1] = &&take_self_##cond;
  if (new_cache) {
    ORVA_RUN_OPS(RUN_LABELS_STEP, RUN_LABELS_STORE)
    ORVA_RUN_OPS_254(RUN_LABELS_SUB254)
    ORVA_CONDS(RUN_LABELS_TAKE)
    cache.labels.leave = &&leave;
  }

// Decodes into `r` the run at `at`.
#define RUN_DECODE(r, at) decode_run(r, c.mem, at, limit, cache.labels)

#define RUN_DISPATCH()                                                    \
  do {                                                                    \
    asm("" : "+r"(c.mem), "+r"(c.regs), "+r"(op), "+r"(run), "+r"(c.cw)); \
    goto * op->label;                                                     \
  } while (false)

// The end of a run: the one that the decoder chose for the run's branch.
#define RUN_TAKE()                                              \
  do {                                                          \
    asm("" : "+r"(c.mem), "+r"(c.regs), "+r"(run), "+r"(c.cw)); \
    goto * run->take;                                           \
  } while (false)

// The ends of runs, one pair per condition: the exit that the ConditionWord
// picks, and the same for a branch to the run's own start, which goes on at
// once where the condition holds: only the run's own instructions ran since
// its code was last compared, and none of them wrote it.
#define RUN_TAKE_ENTRIES(cond)                             \
  take_##cond : {                                          \
    exit = &run->exits[condition_holds(Cond::cond, c.cw)]; \
    goto follow;                                           \
  }                                                        \
  take_self_##cond : {                                     \
    if (condition_holds(Cond::cond, c.cw)) {               \
      op = run->ops;                                       \
      RUN_DISPATCH();                                      \
    }                                                      \
    exit = &run->exits[0];                                 \
    goto follow;                                           \
  }

// A store that reaches the run's own code leaves the run after it (so does
// one that ends just below it: one compare serves every store width).
#define RUN_CHECK_STORE(T, address)                                              \
  do {                                                                           \
    static_assert(sizeof(T) <= MAX_STORE);                                       \
    if (static_cast<uint32_t>((address)-run->guard_start) < run->guard_length) { \
      pc = run->pc + op->end;                                                    \
      goto done;                                                                 \
    }                                                                            \
  } while (false)

// Every instruction has two entries: the plain one and the one that ends the
// run with the branch that followed it.
#define RUN_STEP_ENTRIES(step, fused, form, ...) \
  step : {                                       \
    __VA_ARGS__(c, operands_of<form>(op));       \
    ++op;                                        \
    RUN_DISPATCH();                              \
  }                                              \
  fused : {                                      \
    __VA_ARGS__(c, operands_of<form>(op));       \
    RUN_TAKE();                                  \
  }
#define RUN_STEP(opcode, ...) RUN_STEP_ENTRIES(step_##opcode, fused_##opcode, table_form(opcode), __VA_ARGS__)
#define RUN_SUB254(sub, ...) RUN_STEP_ENTRIES(step_254_##sub, fused_254_##sub, table_form(254, sub), __VA_ARGS__)
// What both entries of a store do: the store, then the check of its address.
#define RUN_STORE_AND_CHECK(form, T, address, ...) \
  const Operands<form>& o = operands_of<form>(op); \
  const uint32_t a = address(c, o);                \
  __VA_ARGS__(c, o);                               \
  RUN_CHECK_STORE(T, a);
#define RUN_STORE(opcode, T, address, ...)                           \
  step_##opcode : {                                                  \
    RUN_STORE_AND_CHECK(table_form(opcode), T, address, __VA_ARGS__) \
    ++op;                                                            \
    RUN_DISPATCH();                                                  \
  }                                                                  \
  fused_##opcode : {                                                 \
    RUN_STORE_AND_CHECK(table_form(opcode), T, address, __VA_ARGS__) \
    RUN_TAKE();                                                      \
  }

  // Entry from the instruction loop: the run at pc, checked or decoded.
  if (!matches(*run, c.mem, pc)) RUN_DECODE(*run, pc);
  if (run->length == 0) goto done;
  op = run->ops;
  RUN_DISPATCH();

  // The ends of runs come first: placed after the instruction entries, the
  // closing jump of a small loop ran about a fifth slower in some of the
  // process's address layouts (measured in bench/vm and bench/vm_whole).
  ORVA_CONDS(RUN_TAKE_ENTRIES)
  ORVA_RUN_OPS(RUN_STEP, RUN_STORE)
  ORVA_RUN_OPS_254(RUN_SUB254)

leave:
  pc = run->pc + op->end;
  goto done;

follow : {
  // Another run: through the exit's link when it still holds the target's
  // code, else through the target's slot, checked or decoded. The exit
  // remembers the run unless decoding replaced the run that the exit belongs
  // to.
  Run* const next = exit->link;
  const uint32_t target = exit->pc;
  if (next && next->length != 0 && matches(*next, c.mem, target)) {
    run = next;
    op = run->ops;
    RUN_DISPATCH();
  }
  Run* const from = run;
  const size_t k = static_cast<size_t>(exit - from->exits);
  run = &cache.slots[slot_of(target)];
  bool from_replaced = false;
  if (!matches(*run, c.mem, target)) {
    from_replaced = run == from;
    RUN_DECODE(*run, target);
  }
  if (!from_replaced) from->exits[k].link = run;
  if (run->length == 0) {
    pc = target;
    goto done;
  }
  op = run->ops;
  RUN_DISPATCH();
}

done:
  set_D(c, reg::PC, pc);
  return {pc, c.cw};

#undef RUN_LABELS_STEP
#undef RUN_LABELS_STORE
#undef RUN_LABELS_SUB254
#undef RUN_DECODE
#undef RUN_DISPATCH
#undef RUN_TAKE
#undef RUN_TAKE_ENTRIES
#undef RUN_LABELS_TAKE
#undef RUN_CHECK_STORE
#undef RUN_STEP_ENTRIES
#undef RUN_STEP
#undef RUN_SUB254
#undef RUN_STORE_AND_CHECK
#undef RUN_STORE
}

}  // namespace orva
