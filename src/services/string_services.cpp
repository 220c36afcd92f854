#include "services/string_services.h"

#include "dispatch/memory_args.h"
#include "services/memory_operations.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

constexpr uint32_t FIRST_SELECTOR = 0xEF;   // B[EF]; also the comparison result
constexpr uint32_t SECOND_SELECTOR = 0xEE;  // B[EE]; also mem_set's byte
constexpr uint32_t FIRST_OFFSET = 0x3C;     // D[3C]
constexpr uint32_t SECOND_OFFSET = 0x38;    // D[38]; also the fill value W[38]
constexpr uint32_t COUNT = 0x34;            // D[34]

enum class Addressing { Far, Vm };

template <Addressing A>
HostBytes first_operand(const Machine& m) {
  if constexpr (A == Addressing::Far) return far_bytes(m, FIRST_SELECTOR, FIRST_OFFSET);
  else return vm_bytes(m, FIRST_OFFSET);
}

template <Addressing A>
HostBytes second_operand(const Machine& m) {
  if constexpr (A == Addressing::Far) return far_bytes(m, SECOND_SELECTOR, SECOND_OFFSET);
  else return vm_bytes(m, SECOND_OFFSET);
}

template <Addressing A>
void str_append_service(Runtime& rt) {
  const Machine& m = rt.machine;
  str_append(first_operand<A>(m), second_operand<A>(m));
}

template <Addressing A>
void mem_copy_service(Runtime& rt) {
  const Machine& m = rt.machine;
  mem_move(first_operand<A>(m), second_operand<A>(m), m.regs.d(COUNT));
}

template <Addressing A>
void str_copy_service(Runtime& rt) {
  const Machine& m = rt.machine;
  str_copy(first_operand<A>(m), second_operand<A>(m));
}

template <Addressing A>
void str_compare_service(Runtime& rt) {
  Machine& m = rt.machine;
  m.regs.set_b(FIRST_SELECTOR, str_compare(first_operand<A>(m), second_operand<A>(m)));
}

template <Addressing A>
void str_compare_nocase_service(Runtime& rt) {
  Machine& m = rt.machine;
  m.regs.set_b(FIRST_SELECTOR, str_compare_nocase(first_operand<A>(m), second_operand<A>(m)));
}

template <Addressing A>
void str_length_service(Runtime& rt) {
  Machine& m = rt.machine;
  m.regs.set_w(reg::RUN_RESULT, str_length(first_operand<A>(m)));
}

template <Addressing A>
void mem_set_service(Runtime& rt) {
  const Machine& m = rt.machine;
  mem_set(first_operand<A>(m), m.regs.b(SECOND_SELECTOR), m.regs.d(COUNT));
}

template <Addressing A>
void mem_compare_service(Runtime& rt) {
  Machine& m = rt.machine;
  m.regs.set_b(FIRST_SELECTOR, mem_compare(first_operand<A>(m), second_operand<A>(m), m.regs.d(COUNT)));
}

template <Addressing A>
void mem_fill16_service(Runtime& rt) {
  const Machine& m = rt.machine;
  mem_fill16(first_operand<A>(m), m.regs.d(COUNT), m.regs.w(SECOND_OFFSET));
}

// The value is the low half of D[38], zero-extended: the upper half of D[38]
// never reaches memory.
template <Addressing A>
void mem_fill32_service(Runtime& rt) {
  const Machine& m = rt.machine;
  mem_fill32(first_operand<A>(m), m.regs.d(COUNT), m.regs.w(SECOND_OFFSET));
}

// Stores 0x0A at SEG0:D[3C] and advances D[3C] by one (modulo 2^32); an
// offset outside the SEG0 block stores nothing but still advances.
void append_newline_service(Runtime& rt) {
  Machine& m = rt.machine;
  const HostBytes at = seg0_bytes(m, FIRST_OFFSET);
  if (!at.empty()) at.data[0] = 0x0A;
  m.regs.set_d(FIRST_OFFSET, m.regs.d(FIRST_OFFSET) + 1);
}

// The row numbers of one addressing form.
struct FormRows {
  uint8_t str_append, mem_copy, mem_move, str_copy, str_compare, str_compare_nocase, str_length, mem_set,
      mem_compare, mem_fill16, mem_fill32;
};

template <Addressing A>
void register_form(ServiceTable& table, const FormRows& rows) {
  table.set(rows.str_append, str_append_service<A>);
  // mem_copy is mem_move: copying as if through a temporary buffer is also
  // right for the ranges that do not overlap.
  table.set(rows.mem_copy, mem_copy_service<A>);
  table.set(rows.mem_move, mem_copy_service<A>);
  table.set(rows.str_copy, str_copy_service<A>);
  table.set(rows.str_compare, str_compare_service<A>);
  table.set(rows.str_compare_nocase, str_compare_nocase_service<A>);
  table.set(rows.str_length, str_length_service<A>);
  table.set(rows.mem_set, mem_set_service<A>);
  table.set(rows.mem_compare, mem_compare_service<A>);
  table.set(rows.mem_fill16, mem_fill16_service<A>);
  table.set(rows.mem_fill32, mem_fill32_service<A>);
}

}  // namespace

void register_string_services(ServiceTable& table) {
  register_form<Addressing::Far>(table, {SVC_STR_APPEND, SVC_MEM_COPY, SVC_MEM_MOVE, SVC_STR_COPY, SVC_STR_COMPARE,
                                         SVC_STR_COMPARE_NOCASE, SVC_STR_LENGTH, SVC_MEM_SET, SVC_MEM_COMPARE,
                                         SVC_MEM_FILL16, SVC_MEM_FILL32});
  register_form<Addressing::Vm>(table, {SVC_STR_APPEND_VM, SVC_MEM_COPY_VM, SVC_MEM_MOVE_VM, SVC_STR_COPY_VM,
                                        SVC_STR_COMPARE_VM, SVC_STR_COMPARE_NOCASE_VM, SVC_STR_LENGTH_VM,
                                        SVC_MEM_SET_VM, SVC_MEM_COMPARE_VM, SVC_MEM_FILL16_VM, SVC_MEM_FILL32_VM});
  table.set(SVC_APPEND_NEWLINE, append_newline_service);
}

}  // namespace orva
