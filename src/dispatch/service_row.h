// One row of the service table: a service's number (and, under
// host_extended, its sub-service number B[EF]), the handler that runs it,
// its calling convention as named argument and result registers, and the
// description the authors' reference is written from. Handlers read their
// arguments and write their results through the same named parameters, so
// the convention is stated once, in the row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dispatch/memory_args.h"
#include "vm/machine.h"

namespace orva {

struct Runtime;
using ServiceFn = void (*)(Runtime&);

// What a parameter is made of: one register cell of some width, or a memory
// argument built from an offset register (and, for a far address, a selector
// register).
enum class ParamForm : uint8_t {
  Byte,    // B[xx]
  Word,    // W[xx]
  Dword,   // D[xx]
  Double,  // G[xx], 8 bytes read as a double
  Far,     // far (B[selector], D[offset])
  Seg0,    // SEG0:D[offset]
  Vm,      // VM D[offset]
};

// A register cell by width and byte offset into the register file.
struct Cell {
  ParamForm form;
  uint8_t offset;
};

// The cells the services use, named as the register notation writes them.
namespace cell {
inline constexpr Cell D28{ParamForm::Dword, 0x28}, D2C{ParamForm::Dword, 0x2C}, D30{ParamForm::Dword, 0x30},
    D34{ParamForm::Dword, 0x34}, D38{ParamForm::Dword, 0x38}, D3C{ParamForm::Dword, 0x3C}, D40{ParamForm::Dword, 0x40},
    D44{ParamForm::Dword, 0x44}, D48{ParamForm::Dword, 0x48}, D4C{ParamForm::Dword, 0x4C};
inline constexpr Cell W38{ParamForm::Word, 0x38};  // the low half of D[38]
inline constexpr Cell W80{ParamForm::Word, 0x80}, W82{ParamForm::Word, 0x82}, W84{ParamForm::Word, 0x84},
    W86{ParamForm::Word, 0x86}, W88{ParamForm::Word, 0x88}, W8A{ParamForm::Word, 0x8A}, W8C{ParamForm::Word, 0x8C},
    W8E{ParamForm::Word, 0x8E};
inline constexpr Cell GA8{ParamForm::Double, 0xA8};
inline constexpr Cell BE0{ParamForm::Byte, 0xE0}, BE1{ParamForm::Byte, 0xE1}, BE2{ParamForm::Byte, 0xE2},
    BE3{ParamForm::Byte, 0xE3}, BE4{ParamForm::Byte, 0xE4}, BE5{ParamForm::Byte, 0xE5}, BE6{ParamForm::Byte, 0xE6},
    BE7{ParamForm::Byte, 0xE7}, BEA{ParamForm::Byte, 0xEA}, BED{ParamForm::Byte, 0xED}, BEE{ParamForm::Byte, 0xEE},
    BEF{ParamForm::Byte, 0xEF}, BF0{ParamForm::Byte, 0xF0};
}  // namespace cell

// One named argument or result.
struct ServiceParam {
  ParamForm form = ParamForm::Dword;
  uint8_t offset = 0;    // the register; for memory forms the offset register D[offset]
  uint8_t selector = 0;  // far addresses: the selector register B[selector]
  bool is_signed = false;
  bool result = false;         // written by the service rather than read
  const char* role = nullptr;  // what it is, e.g. "file handle"; null ends a parameter list
  const char* note = "";       // values with a meaning, limits

  constexpr bool is_memory() const {
    return form == ParamForm::Far || form == ParamForm::Seg0 || form == ParamForm::Vm;
  }
  // Bytes of the register cell: 1, 2, 4 or 8 (memory forms: the offset register's 4).
  constexpr uint32_t width() const {
    switch (form) {
      case ParamForm::Byte: return 1;
      case ParamForm::Word: return 2;
      case ParamForm::Double: return 8;
      default: return 4;
    }
  }
};

// Arguments the service reads. A byte or word argument is zero-extended
// (arg) or sign-extended (sarg) to 32 bits.
constexpr ServiceParam arg(Cell c, const char* role, const char* note = "") {
  return {c.form, c.offset, 0, false, false, role, note};
}
constexpr ServiceParam sarg(Cell c, const char* role, const char* note = "") {
  return {c.form, c.offset, 0, true, false, role, note};
}
// Results the service writes, cut to the cell's width.
constexpr ServiceParam result(Cell c, const char* role, const char* note = "") {
  return {c.form, c.offset, 0, false, true, role, note};
}
constexpr ServiceParam sresult(Cell c, const char* role, const char* note = "") {
  return {c.form, c.offset, 0, true, true, role, note};
}
// Memory arguments: far (B[selector], D[offset]), SEG0:D[offset], VM D[offset].
constexpr ServiceParam far_arg(Cell selector, Cell offset, const char* role, const char* note = "") {
  return {ParamForm::Far, offset.offset, selector.offset, false, false, role, note};
}
constexpr ServiceParam seg0_arg(Cell offset, const char* role, const char* note = "") {
  return {ParamForm::Seg0, offset.offset, 0, false, false, role, note};
}
constexpr ServiceParam vm_arg(Cell offset, const char* role, const char* note = "") {
  return {ParamForm::Vm, offset.offset, 0, false, false, role, note};
}

inline constexpr size_t MAX_SERVICE_PARAMS = 12;
using ServiceParams = std::array<ServiceParam, MAX_SERVICE_PARAMS>;

inline constexpr int16_t NOT_EXTENDED = -1;

struct ServiceRow {
  uint8_t number = 0;           // opcode 250's service number, 0..109
  int16_t sub = NOT_EXTENDED;   // the sub-service B[EF] of host_extended, or NOT_EXTENDED
  ServiceFn handler = nullptr;  // null: the number does nothing
  ServiceParams params{};       // ended by the first parameter without a role
  const char* summary = "";     // what the service does, in a sentence or two
  const char* edges = "";       // what an author meets at the edges: cuts, -1 results

  constexpr bool extended() const { return sub != NOT_EXTENDED; }
  constexpr size_t param_count() const {
    size_t n = 0;
    while (n < params.size() && params[n].role) ++n;
    return n;
  }
};

// The rows one subsystem contributes.
using ServiceRows = std::span<const ServiceRow>;

// The bytes a selector value and an offset name: the block of segment
// register `selector` (0 SEG0, 1 SEG1, 2 SEG2) from `offset` on; a selector
// above 2 names no memory.
[[gnu::always_inline]] inline HostBytes segment_bytes(const Machine& m, uint32_t selector, uint32_t offset) {
  if (selector > 2) return {};
  return block_bytes(m, m.regs.d(selector * 4), offset);
}

// A handler's view of the registers, through the parameters of its row.
// Every accessor takes a constant parameter and is always inlined, so that
// each call compiles to the one register access it names.
class ServiceCall {
 public:
  explicit ServiceCall(Machine& m) : m_(m) {}

  Machine& machine() const { return m_; }

  // The value of a register argument, extended to 32 bits as declared.
  [[gnu::always_inline]] uint32_t get(const ServiceParam& p) const {
    const RegisterFile& r = m_.regs;
    switch (p.form) {
      case ParamForm::Byte: return p.is_signed ? static_cast<uint32_t>(r.sb(p.offset)) : r.b(p.offset);
      case ParamForm::Word: return p.is_signed ? static_cast<uint32_t>(r.sw(p.offset)) : r.w(p.offset);
      default: return r.d(p.offset);
    }
  }
  [[gnu::always_inline]] int32_t get_signed(const ServiceParam& p) const { return static_cast<int32_t>(get(p)); }
  [[gnu::always_inline]] double get_double(const ServiceParam& p) const { return m_.regs.g(p.offset); }

  // Writes a result, cut to its cell's width.
  [[gnu::always_inline]] void set(const ServiceParam& p, uint32_t v) const {
    RegisterFile& r = m_.regs;
    switch (p.form) {
      case ParamForm::Byte: r.set_b(p.offset, static_cast<uint8_t>(v)); break;
      case ParamForm::Word: r.set_w(p.offset, static_cast<uint16_t>(v)); break;
      default: r.set_d(p.offset, v); break;
    }
  }
  [[gnu::always_inline]] void set_signed(const ServiceParam& p, int32_t v) const { set(p, static_cast<uint32_t>(v)); }
  [[gnu::always_inline]] void set_double(const ServiceParam& p, double v) const { m_.regs.set_g(p.offset, v); }

  // The memory a memory argument names, to the end of its block.
  [[gnu::always_inline]] HostBytes bytes(const ServiceParam& p) const {
    switch (p.form) {
      case ParamForm::Far: return segment_bytes(m_, m_.regs.b(p.selector), m_.regs.d(p.offset));
      case ParamForm::Seg0: return seg0_bytes(m_, p.offset);
      default: return vm_bytes(m_, p.offset);
    }
  }
  // The text a memory argument names (see bytes_string).
  [[gnu::always_inline]] std::string_view text(const ServiceParam& p, uint64_t max_len = UINT64_MAX) const {
    return bytes_string(bytes(p), max_len);
  }

 private:
  Machine& m_;
};

// "D[3C]", "W[8E]", "B[EF]", "G[A8]"; for memory arguments their address
// form: "far (B[EF], D[3C])", "SEG0:D[3C]", "VM D[3C]".
std::string param_register_text(const ServiceParam& p);
// "u16", "s32", "f64", "text/memory"...: the parameter's type in the reference.
std::string param_type_text(const ServiceParam& p);

}  // namespace orva
