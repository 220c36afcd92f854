/*
 * Turns the machine's state into text for the debugger's console, and the words typed there into
 * numbers, registers, events and services. The show and dump functions read the machine, queue or
 * tables they are given and return finished text, without changing them. The parse functions
 * return nothing for a word they do not accept, leaving the message to the caller. Register names
 * go through one shared reading, register_ref, so that showing a register and taking its number
 * accept the same names.
 */
#include "debugger/debug_views.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>

#include "asm/disassembler.h"
#include "dispatch/service_numbers.h"
#include "graphics/bitmap.h"
#include "vm/event_codes.h"
#include "vm/event_queue.h"
#include "vm/machine.h"

namespace orva {

namespace {

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char above 0x7F may have, hence the
  // cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

struct NamedRegister {
  const char* name;
  uint32_t offset;
};
// The order here is the order of show_registers, which breaks the row after every fourth name.
constexpr NamedRegister NAMED[] = {{"SEG0", reg::SEG0}, {"SEG1", reg::SEG1}, {"SEG2", reg::SEG2}, {"PC", reg::PC},
                                   {"FP", reg::FP},     {"SP", reg::SP},     {"DSP", reg::DSP}};

const char* condition(int32_t cw) {
  if (cw == 0) return "zero";
  return cw < 0 ? "negative" : "positive";
}

}  // namespace

// Takes decimal, or hex after 0x, up to 32 bits. The base is given outright, so "010" is ten and
// not octal eight. A bare "0x" is too short to count as hex, is read as decimal and refused at the
// 'x'.
std::optional<uint64_t> parse_console_number(const std::string& word) {
  if (word.empty()) return std::nullopt;
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  // strtoull would skip leading spaces and take a sign; a decimal word must start with a digit.
  if (!hex && !std::isdigit(static_cast<unsigned char>(word[0]))) return std::nullopt;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(word.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  // On overflow strtoull returns its largest value, which this range check refuses as well.
  if (*end != '\0' || v > 0xFFFFFFFFull) return std::nullopt;
  return v;
}

namespace {

// rHH (32 bits), or a width letter and [HH], in upper case: the width and
// the offset, when the register lies in the file.
struct RegisterRef {
  char width;
  uint32_t offset;
};
// "R3C" gives width D at offset 0x3C, and "W[8E]" gives width W at 0x8E. A name of neither form
// leaves offset_text empty and is refused at the end. Callers pass the name through upper first.
std::optional<RegisterRef> register_ref(const std::string& name) {
  char width = 'D';
  std::string offset_text;
  if (name.size() == 3 && name[0] == 'R') {
    offset_text = name.substr(1);
  } else if (name.size() >= 4 && name[1] == '[' && name.back() == ']' &&
             std::string("BWDQFG").find(name[0]) != std::string::npos) {
    width = name[0];
    offset_text = name.substr(2, name.size() - 3);
  }
  char* end = nullptr;
  // The 0x100 merely fills the variable when there is no text. `end` is then still null, so the
  // emptiness test below must come before *end is read.
  const unsigned long offset = offset_text.empty() ? 0x100 : std::strtoul(offset_text.c_str(), &end, 16);
  const int bytes = width == 'B' ? 1 : width == 'W' ? 2 : (width == 'D' || width == 'F') ? 4 : 8;
  // The whole register has to fit, not just its first byte: a Q register needs its offset and the
  // 7 bytes after it inside the file.
  if (offset_text.empty() || *end != '\0' || offset + bytes > RegisterFile::SIZE) return std::nullopt;
  return RegisterRef{width, static_cast<uint32_t>(offset)};
}

}  // namespace

std::string show_registers(const Machine& m) {
  const RegisterFile& r = m.regs;
  std::string out;
  char buf[160];
  for (size_t i = 0; i < std::size(NAMED); ++i) {
    // Seven names fill one row of four and three places of the next; the CW line below takes the
    // eighth and ends that row.
    std::snprintf(buf, sizeof buf, "%-4s %08x%s", NAMED[i].name, r.d(NAMED[i].offset), i % 4 == 3 ? "\n" : "   ");
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "CW   %08x (%s, %s)\n", static_cast<uint32_t>(m.cw), condition(m.cw),
                m.signed_mode ? "signed" : "unsigned");
  out += buf;
  // The offsets in this text are typed by hand, while the values come from the reg:: constants, so
  // a change to one needs the other.
  std::snprintf(buf, sizeof buf, "event W[80] %u  p1 D[3C] %d  p2 D[38] %d  p3 D[34] %d  result W[8E] %u\n",
                r.w(reg::EVENT_CODE), r.sd(reg::P1), r.sd(reg::P2), r.sd(reg::P3), r.w(reg::RUN_RESULT));
  out += buf;
  return out;
}

// On an unknown name, sets `error` and returns an empty string; on success `error` is left
// untouched. The message repeats the name as typed, not in upper case.
std::string show_register(const Machine& m, const std::string& name_in, std::string& error) {
  const std::string name = upper(name_in);
  const RegisterFile& r = m.regs;
  char buf[96];
  if (name == "CW") {
    std::snprintf(buf, sizeof buf, "CW = 0x%08x (%s, %s)", static_cast<uint32_t>(m.cw), condition(m.cw),
                  m.signed_mode ? "signed" : "unsigned");
    return buf;
  }
  for (const NamedRegister& n : NAMED) {
    if (name == n.name) {
      std::snprintf(buf, sizeof buf, "%s = 0x%08x (%u)", n.name, r.d(n.offset), r.d(n.offset));
      return buf;
    }
  }
  const std::optional<RegisterRef> ref = register_ref(name);
  if (!ref) {
    error = "no register " + name_in + " (names: SEG0 SEG1 SEG2 PC FP SP DSP CW, rHH, B/W/D/Q/F/G[HH])";
    return {};
  }
  const char width = ref->width;
  const uint32_t o = ref->offset;
  // hex32 gives eight digits and substr(6) keeps the last two: offset 0x3c becomes "0000003c",
  // then "3C".
  std::string label = std::string(1, width) + "[" + upper(hex32(o).substr(6)) + "] = ";
  switch (width) {
    case 'B': std::snprintf(buf, sizeof buf, "0x%02x (%u, %d)", r.b(o), r.b(o), r.sb(o)); break;
    case 'W': std::snprintf(buf, sizeof buf, "0x%04x (%u, %d)", r.w(o), r.w(o), r.sw(o)); break;
    case 'D': std::snprintf(buf, sizeof buf, "0x%08x (%u, %d)", r.d(o), r.d(o), r.sd(o)); break;
    case 'Q':
      std::snprintf(buf, sizeof buf, "0x%016llx (%lld)", static_cast<unsigned long long>(r.q(o)),
                    static_cast<long long>(r.q(o)));
      break;
    // Nine significant digits are enough to tell any two floats apart, and the 17 below do the
    // same for doubles.
    case 'F': std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(r.f(o))); break;
    default: std::snprintf(buf, sizeof buf, "%.17g", r.g(o)); break;
  }
  return label + buf;
}

// Named registers such as PC come back unsigned, while B, W and D are sign-extended: a D register
// holding 0xFFFFFFFF gives -1, but PC holding it gives 4294967295. F and G give nothing, as they
// hold no whole number.
std::optional<int64_t> register_number(const Machine& m, const std::string& name_in) {
  const std::string name = upper(name_in);
  const RegisterFile& r = m.regs;
  if (name == "CW") return m.cw;
  for (const NamedRegister& n : NAMED)
    if (name == n.name) return r.d(n.offset);
  const std::optional<RegisterRef> ref = register_ref(name);
  if (!ref || ref->width == 'F' || ref->width == 'G') return std::nullopt;
  const uint32_t o = ref->offset;
  switch (ref->width) {
    case 'B': return r.sb(o);
    case 'W': return r.sw(o);
    case 'D': return r.sd(o);
    default: return static_cast<int64_t>(r.q(o));
  }
}

std::string dump_memory(const Machine& m, uint32_t block, uint32_t offset, uint32_t length) {
  // One dump is held to 4096 bytes, which is 256 rows, and below that to what the block has left
  // after `offset`.
  length = std::min<uint32_t>(length, 4096);
  const uint64_t available = m.blocks.available(block, offset);
  if (available == 0) return "no memory there (block " + std::to_string(block) + ")\n";
  length = static_cast<uint32_t>(std::min<uint64_t>(length, available));
  const uint8_t* bytes = m.blocks.resolve(block, offset, length);
  if (!bytes) return "no memory there\n";
  std::string out;
  char buf[16];
  for (uint32_t line = 0; line < length; line += 16) {
    // Block 0 is shown without a prefix; other blocks put their number before the offset, as in
    // "3:00000010".
    out += (block ? std::to_string(block) + ":" : std::string()) + hex32(offset + line) + " ";
    std::string text;
    // Runs over all 16 places even in a short last row, so the text column stays aligned: 20 bytes
    // give a second row of 4 bytes and 12 blanks.
    for (uint32_t k = line; k < line + 16; ++k) {
      if (k < length) {
        std::snprintf(buf, sizeof buf, " %02x", bytes[k]);
        out += buf;
        // Bytes outside printable ASCII become '.', so control characters in memory do not reach
        // the terminal.
        text += bytes[k] >= 0x20 && bytes[k] < 0x7F ? static_cast<char>(bytes[k]) : '.';
      } else {
        out += "   ";
      }
    }
    out += "  |" + text + "|\n";
  }
  return out;
}

InstructionLine instruction_at(const Machine& m, uint32_t address) {
  // The longest instruction is 20 bytes; VM memory is readable at any address.
  const std::span<const uint8_t> bytes(m.memory.at(address), 20);
  // The disassembler also gets the major version byte read from VM memory, so the text can depend
  // on the program loaded there.
  const asm_tool::InstructionText ins =
      asm_tool::disassemble_instruction(bytes, address, m.memory.load<uint8_t>(VERSION_MAJOR_ADDRESS));
  return {hex32(address) + "  " + ins.text, ins.length, ins.is_call};
}

// Each line starts where the one before ended, so `address` must be the start of an instruction
// for the listing to line up with the code. "=>" marks the line at PC; it is absent when PC falls
// inside an instruction or outside the range listed.
std::string disassemble_at(const Machine& m, uint32_t address, int count) {
  std::string out;
  const uint32_t pc = m.regs.d(reg::PC);
  for (int i = 0; i < count; ++i) {
    const InstructionLine line = instruction_at(m, address);
    out += (address == pc ? "=> " : "   ") + line.text + "\n";
    address += line.length;
  }
  return out;
}

std::string show_queue(const EventQueue& queue) {
  // Counted once at the start. If entries are taken while this runs, the list may be shorter than
  // the number in its first line.
  const uint32_t n = queue.count();
  std::string out = std::to_string(n) + (n == 1 ? " event queued\n" : " events queued\n");
  for (uint32_t i = 0; i < n; ++i) {
    const EventEntry e = queue.at(i);
    if (e.code == 0) break;  // taken meanwhile
    out += "  " + event_label(e.code) + " p1=" + std::to_string(e.p1) + " p2=" + std::to_string(e.p2) +
           " p3=" + std::to_string(e.p3) + "\n";
  }
  return out;
}

std::string show_blocks(const BlockTable& blocks) {
  std::string out =
      "block 0: VM memory, " + std::to_string(blocks.vm_memory() ? blocks.vm_memory()->size() : 0) + " bytes\n";
  int in_use = 0;
  // Starts at 1 because block 0 has its own line above. Slots without data are skipped, yet still
  // counted in the table count at the end.
  for (uint32_t i = 1; i < blocks.count(); ++i) {
    const MemoryBlock& b = blocks.entry(i);
    if (!b.data) continue;
    ++in_use;
    out += "block " + std::to_string(i) + ": " + std::to_string(b.size) + " bytes\n";
  }
  out += std::to_string(in_use) + " host blocks in use, table count " + std::to_string(blocks.count()) + "\n";
  return out;
}

std::string show_bitmaps(const BitmapTable& bitmaps) {
  std::string out;
  char buf[200];
  // The second limit keeps the loop inside the slots even if the count is larger than MAX_BITMAPS.
  for (uint32_t h = 0; h < bitmaps.count && h < MAX_BITMAPS; ++h) {
    const Bitmap& b = bitmaps.slots[h];
    if (!b.occupied()) continue;
    std::snprintf(buf, sizeof buf, "bitmap %u%s: %ux%u, logical %ux%u, orientation %u, clip %d,%d-%d,%d%s\n", h,
                  h == 0 ? " (screen)" : "", b.physical_width, b.physical_height, b.logical_width, b.logical_height,
                  b.orientation, b.clip_left, b.clip_top, b.clip_right, b.clip_bottom, b.key_mask ? ", key mask" : "");
    out += buf;
  }
  out += "table count " + std::to_string(bitmaps.count) + "\n";
  return out;
}

// A code without a name is shown as its bare number.
std::string event_label(uint16_t code) {
  const char* name = event_name(code);
  return name ? std::string(name) + " (" + std::to_string(code) + ")" : std::to_string(code);
}

// Accepts a number or a name in any case, with or without "EV_". A number must belong to a named
// event.
std::optional<uint16_t> parse_event(const std::string& word) {
  if (const auto n = parse_console_number(word)) {
    // The range is checked before the cast: 65592 would otherwise be cut to 56 and could pass for
    // another event.
    if (*n <= 0xFFFF && event_name(static_cast<uint16_t>(*n))) return static_cast<uint16_t>(*n);
    return std::nullopt;
  }
  std::string name = upper(word);
  if (name.rfind("EV_", 0) != 0) name = "EV_" + name;
  // Names are looked for at every fourth code from 56 to 124. An event added outside these steps
  // would be found by its number but not by its name until the loop covers it.
  for (uint16_t code = 56; code <= 124; code += 4) {
    if (const char* n = event_name(code); n && name == n) return code;
  }
  return std::nullopt;
}

namespace {
struct ServiceName {
  const char* name;
  int number;
};
// ORVA_SERVICES calls this macro for its entries, and #name makes the name a string. The table
// follows that list, so a service added there is known here without another edit.
#define ORVA_SERVICE_NAME(name, number) {#name, number},
constexpr ServiceName SERVICE_NAMES[] = {ORVA_SERVICES(ORVA_SERVICE_NAME)};
#undef ORVA_SERVICE_NAME
}  // namespace

// Takes the largest number, so the list need not be in order.
uint8_t last_service_number() {
  int last = 0;
  for (const ServiceName& s : SERVICE_NAMES) last = std::max(last, s.number);
  return static_cast<uint8_t>(last);
}

// Unlike parse_event, a number needs no name here: any up to the last service is taken, and
// service_label shows a nameless one as its bare number. Names work in any case, with or without
// "SVC_".
std::optional<uint8_t> parse_service(const std::string& word) {
  if (const auto n = parse_console_number(word)) {
    if (*n <= last_service_number()) return static_cast<uint8_t>(*n);
    return std::nullopt;
  }
  std::string name = upper(word);
  if (name.rfind("SVC_", 0) == 0) name = name.substr(4);
  for (const ServiceName& s : SERVICE_NAMES) {
    if (name == s.name) return static_cast<uint8_t>(s.number);
  }
  return std::nullopt;
}

std::string service_label(uint8_t number) {
  for (const ServiceName& s : SERVICE_NAMES) {
    if (s.number == number) return std::to_string(number) + " (" + s.name + ")";
  }
  return std::to_string(number);
}

}  // namespace orva
