/*
 * Offers string and memory operations as machine services in two addressing forms, far and VM,
 * plus a service that appends a line feed. Each handler is a template over the form: it resolves
 * its operands to host byte ranges through StringRegs, passes them to an operation from
 * memory_operations and stores a result where there is one. form_rows builds the same eleven rows
 * for either form from a set of service numbers, so a change to a handler or a row's text reaches
 * both. No state is kept between calls except in the machine's own cells.
 */
#include "services/string_services.h"

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "runtime/runtime.h"
#include "services/memory_operations.h"

namespace orva {

namespace {

using namespace cell;

// A compile-time tag. Each handler instantiated with it still has the plain signature taking a
// Runtime, so it fits a row and needs no test of the form at run time.
enum class Addressing { Far, Vm };

// The first operand is far (B[EF], D[3C]) or VM D[3C], the second far
// (B[EE], D[38]) or VM D[38].
template <Addressing A>
constexpr ServiceParam first_operand(const char* role) {
  // Only the chosen branch is compiled in, and the result is a constant that StringRegs can hold
  // as a static member.
  if constexpr (A == Addressing::Far)
    return far_arg(BEF, D3C, role);
  else
    return vm_arg(D3C, role);
}

// Only the two operands depend on the form; counts, values and results sit in the same cells for
// both.
template <Addressing A>
constexpr ServiceParam second_operand(const char* role) {
  if constexpr (A == Addressing::Far)
    return far_arg(BEE, D38, role);
  else
    return vm_arg(D38, role);
}

// Some cells have two uses. In the far form B[EF] belongs to the first operand and also receives
// the comparison result, so a program must set it again before its next far call. B[EE] belongs to
// the second far operand and also holds the byte value of a memory set, which has no second
// operand.
template <Addressing A>
struct StringRegs {
  static constexpr ServiceParam DEST = first_operand<A>("destination");
  static constexpr ServiceParam SOURCE = second_operand<A>("source");
  static constexpr ServiceParam FIRST = first_operand<A>("first");
  static constexpr ServiceParam SECOND = second_operand<A>("second");
  static constexpr ServiceParam COUNT = arg(D34, "count");
  static constexpr ServiceParam BYTE = arg(BEE, "byte value");
  static constexpr ServiceParam FILL = arg(W38, "value", "the low half of D[38]");
  // The result is a difference cut to a byte: where "ab" ends and "abc" has 'c', 0 - 0x63 is -99,
  // stored as 0x9D.
  static constexpr ServiceParam ORDER = result(BEF, "order", "read as signed: below 0 first sorts first, 0 equal");
  // Unlike ORDER, this tells only the direction, not the difference; 0xFF is -1 when read as a
  // signed byte.
  static constexpr ServiceParam MEM_ORDER = result(BEF, "order", "0 equal, 1 first greater, 0xFF first smaller");
  static constexpr ServiceParam LENGTH = result(W8E, "length", "bytes before the 0 byte, low 16 bits");

  static constexpr ServiceParams APPEND{DEST, SOURCE};
  static constexpr ServiceParams COPY{DEST, SOURCE, COUNT};
  static constexpr ServiceParams COMPARE{FIRST, SECOND, ORDER};
  static constexpr ServiceParams MEM_COMPARE{FIRST, SECOND, COUNT, MEM_ORDER};
  // Gives the operand the role "string" for the row; the handler reads the same cells through
  // FIRST.
  static constexpr ServiceParams STRING{first_operand<A>("string"), LENGTH};
  static constexpr ServiceParams SET{DEST, BYTE, COUNT};
  static constexpr ServiceParams FILL_PARAMS{DEST, COUNT, FILL};
};

template <Addressing A>
void svc_str_append(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // There is no count argument: the 0 bytes and the sizes of the two ranges are what bound the
  // copy.
  str_append(c.bytes(R::DEST), c.bytes(R::SOURCE));
}

// mem_copy is mem_move: copying as if through a temporary buffer is also
// right for the ranges that do not overlap.
template <Addressing A>
void svc_mem_move(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // The count comes from the program and may exceed either block; the ranges carry the sizes to
  // which it is cut.
  mem_move(c.bytes(R::DEST), c.bytes(R::SOURCE), c.get(R::COUNT));
}

template <Addressing A>
void svc_str_copy(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  str_copy(c.bytes(R::DEST), c.bytes(R::SOURCE));
}

template <Addressing A>
void svc_str_compare(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // Both operands are resolved before the result is written. The order matters in the far form,
  // where the result overwrites B[EF], a part of the first operand.
  c.set(R::ORDER, str_compare(c.bytes(R::FIRST), c.bytes(R::SECOND)));
}

template <Addressing A>
void svc_str_compare_nocase(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  c.set(R::ORDER, str_compare_nocase(c.bytes(R::FIRST), c.bytes(R::SECOND)));
}

template <Addressing A>
void svc_str_length(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // W[8E] has room for 16 bits, so a string of 65541 bytes reports 5.
  c.set(R::LENGTH, str_length(c.bytes(R::FIRST)));
}

template <Addressing A>
void svc_mem_set(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  mem_set(c.bytes(R::DEST), static_cast<uint8_t>(c.get(R::BYTE)), c.get(R::COUNT));
}

template <Addressing A>
void svc_mem_compare(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // The count is passed along with the block sizes, so a comparison can end early at a block's
  // end; the result covers only the bytes compared.
  c.set(R::MEM_ORDER, mem_compare(c.bytes(R::FIRST), c.bytes(R::SECOND), c.get(R::COUNT)));
}

template <Addressing A>
void svc_mem_fill16(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // The count is in elements, not bytes: 3 fills 6 bytes.
  mem_fill16(c.bytes(R::DEST), c.get(R::COUNT), static_cast<uint16_t>(c.get(R::FILL)));
}

// The value is the low half of D[38], zero-extended: the upper half of D[38]
// never reaches memory.
template <Addressing A>
void svc_mem_fill32(Runtime& rt) {
  using R = StringRegs<A>;
  const ServiceCall c(rt.machine);
  // The cast to 16 bits comes before the widening to a 32-bit element: with 0x12345678 in D[38],
  // each element becomes 0x00005678.
  mem_fill32(c.bytes(R::DEST), c.get(R::COUNT), static_cast<uint16_t>(c.get(R::FILL)));
}

namespace newline_regs {
constexpr ServiceParam AT = seg0_arg(D3C, "where the line feed goes");
constexpr ServiceParam NEXT = result(D3C, "offset + 1", "modulo 2^32");
constexpr ServiceParams PARAMS{AT, NEXT};
}  // namespace newline_regs

// Stores 0x0A at SEG0:D[3C] and advances D[3C] by one; an offset outside
// the SEG0 block stores nothing but still advances.
void svc_append_newline(Runtime& rt) {
  using namespace newline_regs;
  const ServiceCall c(rt.machine);
  const HostBytes at = c.bytes(AT);
  // The range is empty when the offset lies outside the block, and then there is no byte to write.
  if (!at.empty()) at.data[0] = 0x0A;
  // AT and NEXT are the same cell, so the address had to be resolved before this write. Starting
  // at 0x100, the byte goes to 0x100 and D[3C] becomes 0x101, ready for the next piece of text;
  // 0xFFFFFFFF wraps to 0.
  c.set(NEXT, c.get(AT) + 1);
}

// The row numbers of one addressing form.
struct FormNumbers {
  // The fields are filled by position and share one type, so two swapped numbers would still
  // compile and bind services to the wrong handlers. Keep this order in step with the lists of
  // FAR_ROWS and VM_ROWS.
  uint8_t str_append, mem_copy, mem_move, str_copy, str_compare, str_compare_nocase, str_length, mem_set, mem_compare,
      mem_fill16, mem_fill32;
};

constexpr const char* OVERLAP_NOTE =
    "Overlapping ranges are copied as if through a buffer. The count is cut to the "
    "bytes left in either block.";

// The array size has to follow the number of rows: one row too many does not compile, but one too
// few leaves a default row at the end. A new service also needs a field in FormNumbers and a
// number in both lists below.
template <Addressing A>
constexpr std::array<ServiceRow, 11> form_rows(const FormNumbers& n) {
  using R = StringRegs<A>;
  return {{
      {.number = n.str_append,
       .handler = svc_str_append<A>,
       .params = R::APPEND,
       .summary = "Appends the source string, with its 0 byte, at the destination string's 0 byte.",
       .edges = "A destination without a 0 byte in its block receives nothing; the copy is cut to its block."},
      {.number = n.mem_copy,
       .handler = svc_mem_move<A>,
       .params = R::COPY,
       .summary = "Copies count bytes from the source to the destination.",
       .edges = OVERLAP_NOTE},
      {.number = n.mem_move,
       .handler = svc_mem_move<A>,
       .params = R::COPY,
       .summary = "Copies count bytes from the source to the destination; the ranges may overlap.",
       .edges = OVERLAP_NOTE},
      {.number = n.str_copy,
       .handler = svc_str_copy<A>,
       .params = R::APPEND,
       .summary = "Copies the source string with its 0 byte; the two may overlap.",
       .edges = "Cut to the destination's block, the 0 byte kept inside it."},
      {.number = n.str_compare,
       .handler = svc_str_compare<A>,
       .params = R::COMPARE,
       .summary = "Compares two strings byte by byte (bytes 0..255): the low 8 bits of the difference at the first "
                  "place they differ, 0 when equal.",
       .edges = "The end of the shorter string counts as a 0 byte: \"ab\" against \"abc\" gives 0x9D."},
      {.number = n.str_compare_nocase,
       .handler = svc_str_compare_nocase<A>,
       .params = R::COMPARE,
       .summary = "Compares two strings as the case-sensitive comparison does, with A..Z read as a..z.",
       .edges = "Only ASCII letters are folded."},
      {.number = n.str_length,
       .handler = svc_str_length<A>,
       .params = R::STRING,
       .summary = "The length of a string.",
       .edges = "Only the low 16 bits: a string of 65536 + n bytes gives n."},
      {.number = n.mem_set,
       .handler = svc_mem_set<A>,
       .params = R::SET,
       .summary = "Stores the byte value count times.",
       .edges = "The count is cut to the destination's block."},
      {.number = n.mem_compare,
       .handler = svc_mem_compare<A>,
       .params = R::MEM_COMPARE,
       .summary = "Compares count bytes as unsigned values.",
       .edges = "Count 0 gives 0. Bytes past either block's end are not compared."},
      {.number = n.mem_fill16,
       .handler = svc_mem_fill16<A>,
       .params = R::FILL_PARAMS,
       .summary = "Stores the 16-bit value, little-endian, in count consecutive 16-bit elements; no alignment "
                  "needed.",
       .edges = "Only whole elements inside the block are stored."},
      {.number = n.mem_fill32,
       .handler = svc_mem_fill32<A>,
       .params = R::FILL_PARAMS,
       .summary = "Stores the 16-bit value with an upper half of 0 in count consecutive 32-bit elements.",
       .edges = "The upper half of D[38] never reaches memory. Only whole elements inside the block are stored."},
  }};
}

// Evaluated at compile time, so the table needs no set-up at start and a number too large for
// uint8_t is a compile error.
constexpr auto FAR_ROWS = form_rows<Addressing::Far>({SVC_STR_APPEND, SVC_MEM_COPY, SVC_MEM_MOVE, SVC_STR_COPY,
                                                      SVC_STR_COMPARE, SVC_STR_COMPARE_NOCASE, SVC_STR_LENGTH,
                                                      SVC_MEM_SET, SVC_MEM_COMPARE, SVC_MEM_FILL16, SVC_MEM_FILL32});
// Same order as the far list, with the VM number of each service.
constexpr auto VM_ROWS =
    form_rows<Addressing::Vm>({SVC_STR_APPEND_VM, SVC_MEM_COPY_VM, SVC_MEM_MOVE_VM, SVC_STR_COPY_VM, SVC_STR_COMPARE_VM,
                               SVC_STR_COMPARE_NOCASE_VM, SVC_STR_LENGTH_VM, SVC_MEM_SET_VM, SVC_MEM_COMPARE_VM,
                               SVC_MEM_FILL16_VM, SVC_MEM_FILL32_VM});

// Stands apart from form_rows because this service has one fixed form, an offset in the SEG0
// block.
constexpr ServiceRow NEWLINE_ROWS[] = {
    {.number = SVC_APPEND_NEWLINE,
     .handler = svc_append_newline,
     .params = newline_regs::PARAMS,
     .summary = "Stores a line feed (0x0A) at the offset in the SEG0 block and advances the offset, for building "
                "text.",
     .edges = "An offset outside the block stores nothing but still advances."},
};

}  // namespace

// The two std::array tables and the plain array all convert to ServiceRows, so the caller handles
// them alike.
ServiceRows string_service_rows() { return FAR_ROWS; }
ServiceRows vm_string_service_rows() { return VM_ROWS; }
ServiceRows newline_service_rows() { return NEWLINE_ROWS; }

}  // namespace orva
