/*
 * Turns a program image back into assembler source, or a single instruction into text. For an
 * image, disassemble checks the header and size, and then a Disassembler follows control flow from
 * the entry vector to tell code from data, names the addresses worth a label, and writes header
 * directives followed by the body. These steps share one state per byte and the label map, so
 * their order is fixed. Bytes that control flow does not reach are written as data.
 */
#include "asm/disassembler.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>

#include "asm/control_flow.h"
#include "asm/image_builder.h"
#include "asm/instruction_printer.h"
#include "asm/operand_codec.h"
#include "asm/pattern_set.h"
#include "asm/predefined_symbols.h"
#include "vm/instruction_table.h"

namespace orva::asm_tool {
namespace {

constexpr size_t DATA_BYTES_PER_LINE = 16;
// Shorter runs of printable bytes are written as '.byte', since a few such bytes in a row are
// often plain numbers.
constexpr size_t MIN_TEXT_RUN = 4;
constexpr int COMMENT_COLUMN = 40;

// Does no bounds check; the caller makes sure that at + bytes lies within b.
uint64_t read_le(std::span<const uint8_t> b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
  return v;
}

std::string hex_address(uint64_t a) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%04llX", static_cast<unsigned long long>(a));
  return buf;
}

// Pads short lines so that the comments line up; a line of 40 characters or more gets a single
// space instead.
std::string with_comment(std::string line, const std::string& comment) {
  if (line.size() < COMMENT_COLUMN)
    line.resize(COMMENT_COLUMN, ' ');
  else
    line += ' ';
  return line + "; " + comment;
}

// Bytes that text runs may hold (written with escapes where needed).
bool printable(uint8_t c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t' || c == '\r'; }

// Escapes the control characters that printable lets through, plus the quote and the backslash,
// which would otherwise end the string or start an escape.
std::string quoted(std::span<const uint8_t> text) {
  std::string out = "\"";
  for (uint8_t c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A null result means the word has no written form for this version, and callers then write it as
// '.word'. Under an older version the other modes of opcode 251 must go that way, because run_pass
// reports an error for their mnemonics.
const Pattern* pattern_for_word(uint16_t word, uint8_t version) {
  const PatternSet& set = PatternSet::instance();
  if ((word >> 8) == 251 && !version_has_call_modes(version)) {
    // Older images: opcode 251 always calls; only the low byte 0 is written as a call.
    return (word & 0xFF) == 0 ? set.for_opcode_word(word) : nullptr;
  }
  return set.for_opcode_word(word);
}

class Disassembler {
 public:
  // Keeps only a view of the image and a pointer to the map, so both must outlive this object. The
  // map may be null.
  Disassembler(std::span<const uint8_t> image, uint8_t version, const SourceMap* map)
      : image_(image), version_(version), state_(image.size()), map_(map) {}

  // discover has to come first because can_label reads state_, and all labels must be named before
  // writing starts, since an operand may refer to an address further on.
  std::string run() {
    discover();
    name_labels();
    std::string out;
    write_header(out);
    write_body(out);
    return out;
  }

 private:
  // The state of one image byte. FREE must stay 0 because state_ is created zero-filled; START
  // marks the first byte of an instruction and INSIDE its other bytes.
  enum : uint8_t { FREE, START, INSIDE };
  struct Instruction {
    const Pattern* pattern = nullptr;  // nullptr: no written form, emitted as words
    uint8_t length = 0;
  };

  // Slots run from 0 to 18, addresses 0x34 to 0x7C. disassemble has already refused images that
  // end before CODE_START.
  uint32_t entry(size_t slot) const {
    return static_cast<uint32_t>(read_le(image_, ENTRY_VECTOR_ADDRESS + 4 * slot, 4));
  }
  bool in_body(int64_t a) const { return a >= CODE_START && a < static_cast<int64_t>(image_.size()); }

  const Pattern* pattern_for(uint16_t word) const { return pattern_for_word(word, version_); }

  // Follows control flow from the entry points, marking instruction bytes.
  void discover() {
    // A work list of addresses still to be followed. Duplicates and addresses outside the body do
    // no harm: the loop below stops at once on a byte that is not FREE or not in the body.
    std::vector<int64_t> work;
    for (size_t i = 0; i < 19; ++i) work.push_back(entry(i));
    while (!work.empty()) {
      int64_t a = work.back();
      work.pop_back();
      while (in_body(a) && state_[a] == FREE && a + 2 <= static_cast<int64_t>(image_.size())) {
        const uint16_t word = static_cast<uint16_t>(read_le(image_, a, 2));
        const uint32_t length = instruction_length(word, version_);
        if (a + length > static_cast<int64_t>(image_.size())) break;
        bool free = true;
        // A jump may land shortly before an instruction that is already decoded. If the new one
        // would overlap it, the earlier decoding stays and these bytes remain data.
        for (uint32_t k = 0; k < length; ++k) free &= state_[a + k] == FREE;
        if (!free) break;
        Instruction ins;
        ins.length = static_cast<uint8_t>(length);
        // Without a matching pattern the instruction is still recorded with its length, so the
        // walk goes on behind it and write_body writes it as words.
        const Pattern* p = pattern_for(word);
        if (p && p->length == length && is_canonical(*p, &image_[a], static_cast<uint32_t>(a))) {
          ins.pattern = p;
          const std::vector<int64_t> values = decode_operands(*p, &image_[a], static_cast<uint32_t>(a));
          for (size_t s = 0; s < p->slots.size(); ++s) {
            // Targets are followed as code. Plain addresses may point to data, so they are only
            // remembered for naming.
            if (p->slots[s].syntax == SlotSyntax::TARGET) work.push_back(values[s]);
            if (p->slots[s].syntax == SlotSyntax::ADDRESS) referenced_.push_back(values[s]);
          }
          follow_jump_table(word, values, work);
        }
        instructions_[static_cast<uint32_t>(a)] = ins;
        state_[a] = START;
        for (uint32_t k = 1; k < length; ++k) state_[a + k] = INSIDE;
        // Behind a jump or return there may be data, so the walk ends here; code there is found
        // only if something else leads to it.
        if (!falls_through(word, version_)) break;
        a += length;
      }
    }
  }

  // Table jumps go through a table in memory: its targets are code too. A
  // table that does not fit in the image is ignored.
  void follow_jump_table(uint16_t word, const std::vector<int64_t>& values, std::vector<int64_t>& work) {
    const Flow flow = instruction_flow(word, version_);
    const bool indexed = flow == Flow::JUMP_TABLE;
    const bool keyed = flow == Flow::KEY_TABLE;
    if (!indexed && !keyed) return;
    // The table address is taken from the last operand.
    const int64_t table = values.back();
    if (!in_body(table) || table + 4 > static_cast<int64_t>(image_.size())) return;
    const uint64_t n = read_le(image_, static_cast<size_t>(table), 4);
    // An indexed table holds n targets and then the default, hence n + 1 entries.
    const uint64_t entries = indexed ? n + 1 : n;  // keyed: n (key, target) pairs, then the default
    const uint64_t stride = indexed ? 4 : 8;
    // For n = 3 at 0x200, an indexed table ends at 0x200 + 4 + 4 * 4 = 0x214 and a keyed one at
    // 0x200 + 4 + 3 * 8 + 4 = 0x220. The 64-bit arithmetic cannot wrap, as n comes from 32 bits.
    const uint64_t end = static_cast<uint64_t>(table) + 4 + entries * stride + (keyed ? 4 : 0);
    // Each table is read once, and all tables together at most as many
    // entries as the image has bytes, however the tables overlap.
    if (end > image_.size() || !followed_tables_.insert(table).second) return;
    if (entries > table_entry_budget_) return;
    table_entry_budget_ -= entries;
    tables_[static_cast<uint32_t>(table)] = {keyed, static_cast<uint32_t>(end - static_cast<uint64_t>(table))};
    for (uint64_t i = 0; i < entries; ++i) {
      // In a keyed table the key comes first, so its target is read 4 bytes further on.
      table_targets_.push_back(static_cast<int64_t>(read_le(image_, table + 4 + i * stride + (keyed ? 4 : 0), 4)));
    }
    if (keyed) table_targets_.push_back(static_cast<int64_t>(read_le(image_, end - 4, 4)));
    // Queues just the targets added by this call, which are the last ones in table_targets_.
    work.insert(work.end(), table_targets_.end() - static_cast<std::ptrdiff_t>(entries + (keyed ? 1 : 0)),
                table_targets_.end());
  }

  // A label is a line of its own in the source, so it cannot stand in the middle of an
  // instruction.
  bool can_label(int64_t a) const { return in_body(a) && state_[a] != INSIDE; }

  void name_labels() {
    // The first name given to an address stays: source map names win over event names, and those
    // over the generated loc_ and data_ names.
    if (map_) {
      for (const SourceMap::Label& l : map_->labels)
        if (can_label(l.address) && !labels_.count(l.address)) labels_[l.address] = l.name;
    }
    for (size_t i = 0; i < 19; ++i) {
      const uint32_t a = entry(i);
      if (!can_label(a) || labels_.count(a)) continue;
      const std::string event = event_code_name(static_cast<int64_t>(ENTRY_VECTOR_ADDRESS + 4 * i));
      std::string name = "on_";
      if (event.empty()) {
        name += "entry_" + std::to_string(ENTRY_VECTOR_ADDRESS + 4 * i);
      } else {
        // Drops the first three characters of the event name and writes the rest in lower case
        // after "on_".
        for (char c : event.substr(3)) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      labels_[a] = name;
    }
    char buf[32];
    for (const auto& [address, ins] : instructions_) {
      if (!ins.pattern) continue;
      const std::vector<int64_t> values = decode_operands(*ins.pattern, &image_[address], address);
      for (size_t s = 0; s < ins.pattern->slots.size(); ++s) {
        const int64_t t = values[s];
        if (ins.pattern->slots[s].syntax != SlotSyntax::TARGET || !can_label(t) || labels_.count(t)) continue;
        std::snprintf(buf, sizeof buf, "loc_%04llx", static_cast<unsigned long long>(t));
        labels_[t] = buf;
      }
    }
    for (int64_t t : table_targets_) {
      if (!can_label(t) || labels_.count(t)) continue;
      std::snprintf(buf, sizeof buf, "loc_%04llx", static_cast<unsigned long long>(t));
      labels_[t] = buf;
    }
    for (int64_t a : referenced_) {
      if (!can_label(a) || labels_.count(a)) continue;
      // The prefix tells what was found at the address: "loc" where an instruction starts, "data"
      // otherwise.
      std::snprintf(buf, sizeof buf, "%s_%04llx", state_[a] == START ? "loc" : "data",
                    static_cast<unsigned long long>(a));
      labels_[a] = buf;
    }
  }

  // Returns an empty string for an address without a label; the header and table writers then
  // print the number.
  std::string label_for(int64_t a) const {
    auto it = labels_.find(a);
    return it == labels_.end() ? std::string() : it->second;
  }

  void write_header(std::string& out) const {
    out += "; Program image: " + std::to_string(image_.size()) + " bytes.\n";
    out += ".version " + std::to_string(version_) + ", " + std::to_string(image_[7]) + "\n";
    out += ".zero_area " + format_number(read_le(image_, 12, 4)) + "\n";
    out += ".stack_area " + format_number(read_le(image_, 16, 4)) + "\n";
    bool any = false;
    std::string list;
    for (size_t i = 0; i < 8; ++i) {
      // The stack values are printed as integers, which '.float_stack' and '.double_stack' take as
      // raw bits, so no decimal conversion can change them. A list is left out only if all its
      // bits are zero, which keeps a negative zero.
      const uint64_t v = read_le(image_, FLOAT_STACK_ADDRESS + 4 * i, 4);
      any |= v != 0;
      list += (i ? ", " : "") + format_number(v);
    }
    if (any) out += ".float_stack " + list + "\n";
    any = false;
    list.clear();
    for (size_t i = 0; i < 8; ++i) {
      const uint64_t v = read_le(image_, DOUBLE_STACK_ADDRESS + 8 * i, 8);
      any |= v != 0;
      list += (i ? ", " : "") + format_number(v);
    }
    if (any) out += ".double_stack " + list + "\n";
    for (size_t i = 0; i < 19; ++i) {
      const uint32_t a = entry(i);
      // Slots holding 0 get no '.entry' line.
      if (a == 0) continue;
      const int64_t code = ENTRY_VECTOR_ADDRESS + 4 * i;
      std::string name = event_code_name(code);
      if (name.empty()) name = format_number(static_cast<uint64_t>(code));
      std::string target = label_for(a);
      if (target.empty()) target = format_number(a);
      out += ".entry " + name + ", " + target + "\n";
    }
    out += "\n";
  }

  void write_words(std::string& out, uint32_t a, uint32_t length, const char* why) const {
    std::string line = "    .word ";
    for (uint32_t k = 0; k < length; k += 2) {
      line += (k ? ", " : "") + format_number(read_le(image_, a + k, 2));
    }
    out += with_comment(line, hex_address(a) + " " + why) + "\n";
  }

  // Data bytes [a, end): text runs as .ascii / .asciz, the rest as .byte.
  void write_data(std::string& out, uint32_t a, uint32_t end) const {
    while (a < end) {
      uint32_t run = a;
      while (run < end && printable(image_[run])) ++run;
      if (run - a >= MIN_TEXT_RUN) {
        // A zero byte right after the run is taken into the string as the end that '.asciz' adds,
        // so a then moves one byte further.
        const bool terminated = run < end && image_[run] == 0;
        const std::string line =
            std::string("    ") + (terminated ? ".asciz " : ".ascii ") + quoted(image_.subspan(a, run - a));
        out += with_comment(line, hex_address(a)) + "\n";
        a = run + (terminated ? 1 : 0);
        continue;
      }
      // Bytes up to the next text run (or the line's end).
      uint32_t stop = a;
      // Stops at 16 bytes or where a text run long enough for a string begins. For 01 'A' 'B' 00
      // "hello" 00 this gives four '.byte' values, and the next round writes '.asciz "hello"'. The
      // check above has ruled out such a run at a itself, so at least one byte is taken.
      while (stop < end && stop - a < DATA_BYTES_PER_LINE) {
        uint32_t t = stop;
        while (t < end && printable(image_[t])) ++t;
        if (t - stop >= MIN_TEXT_RUN) break;
        ++stop;
      }
      std::string line = "    .byte ";
      for (uint32_t k = a; k < stop; ++k) line += (k > a ? ", " : "") + format_number(image_[k]);
      out += with_comment(line, hex_address(a)) + "\n";
      a = stop;
    }
  }

  // A jump table at `a` as .dword lines naming its targets, when all its
  // bytes are data and no other label falls inside it. Advances `a`.
  bool write_table(std::string& out, uint32_t& a) const {
    auto it = tables_.find(a);
    if (it == tables_.end()) return false;
    const auto [keyed, length] = it->second;
    for (uint32_t k = 0; k < length; ++k) {
      // Code or a label within the table rules out this form, as a label could not be written in
      // the middle of a '.dword'. A label at the first byte is fine because write_body has already
      // printed it.
      if (state_[a + k] != FREE || (k > 0 && labels_.count(a + k))) return false;
    }
    auto word = [&](uint32_t at) { return static_cast<int64_t>(read_le(image_, at, 4)); };
    auto target = [&](uint32_t at) {
      const std::string label = label_for(word(at));
      return label.empty() ? format_number(static_cast<uint64_t>(word(at))) : label;
    };
    out += with_comment("    .dword " + format_number(static_cast<uint64_t>(word(a))),
                        hex_address(a) + (keyed ? " key table: count, (key, target) pairs, default"
                                                : " jump table: count, targets, default")) +
           "\n";
    const uint32_t end = a + length;
    for (uint32_t at = a + 4; at < end; at += keyed ? 8 : 4) {
      // The last word of a keyed table is the default and has no key. With two pairs at 0x200 the
      // end is 0x218: 0x204 and 0x20C are pairs, and 0x214 stands alone since 0x214 + 4 is the
      // end.
      const bool pair = keyed && at + 4 < end;
      const std::string line =
          pair ? format_number(static_cast<uint64_t>(word(at))) + ", " + target(at + 4) : target(at);
      out += "    .dword " + line + "\n";
    }
    a = end;
    return true;
  }

  void write_body(std::string& out) const {
    const LabelLookup lookup = [this](int64_t a) { return label_for(a); };
    uint32_t a = CODE_START;
    const uint32_t size = static_cast<uint32_t>(image_.size());
    // Each round starts on a START or FREE byte, never inside an instruction, because instructions
    // are skipped by their whole length.
    while (a < size) {
      if (auto it = labels_.find(a); it != labels_.end()) out += it->second + ":\n";
      if (state_[a] == START) {
        const Instruction& ins = instructions_.at(a);
        if (ins.pattern) {
          const std::vector<int64_t> values = decode_operands(*ins.pattern, &image_[a], a);
          out += with_comment("    " + format_instruction(*ins.pattern, values, lookup), hex_address(a)) + "\n";
        } else {
          write_words(out, a, ins.length, "(no written form)");
        }
        a += ins.length;
        continue;
      }
      if (write_table(out, a)) continue;
      // A data run ends before the next instruction, label or table, so that each of these gets
      // its own lines. Starting at a + 1 makes progress certain even when write_table has refused
      // a table at a.
      uint32_t end = a + 1;
      while (end < size && state_[end] == FREE && !labels_.count(end) && !tables_.count(end)) ++end;
      write_data(out, a, end);
      a = end;
    }
  }

  std::span<const uint8_t> image_;
  uint8_t version_;
  std::vector<uint8_t> state_;
  std::map<uint32_t, Instruction> instructions_;
  std::vector<int64_t> referenced_;
  std::vector<int64_t> table_targets_;
  std::set<int64_t> followed_tables_;
  struct TableShape {
    bool keyed;
    uint32_t length;  // bytes, count word included
  };
  std::map<uint32_t, TableShape> tables_;
  // Initialized from image_, which must therefore stay declared before this member.
  uint64_t table_entry_budget_ = image_.size();
  std::map<int64_t, std::string> labels_;
  const SourceMap* map_;
};

}  // namespace

// Works on one instruction without an image around it, so its lookup gives no label names. With
// fewer than two bytes the result stays at its defaults.
InstructionText disassemble_instruction(std::span<const uint8_t> bytes, uint32_t address, uint8_t version_major) {
  InstructionText out;
  if (bytes.size() < 2) return out;
  const uint16_t word = static_cast<uint16_t>(read_le(bytes, 0, 2));
  out.length = instruction_length(word, version_major);
  const Pattern* p = pattern_for_word(word, version_major);
  if (p && p->length == out.length && bytes.size() >= out.length) {
    out.text =
        format_instruction(*p, decode_operands(*p, bytes.data(), address), [](int64_t) { return std::string(); });
    out.is_call = instruction_flow(word, version_major) == Flow::CALL;
    return out;
  }
  out.text = ".word ";
  // Also reached when the bytes end before the instruction does: only the complete words at hand
  // are printed, while length still gives the full size.
  for (uint32_t k = 0; k < out.length && k + 1 < bytes.size(); k += 2) {
    out.text += (k ? ", " : "") + format_number(read_le(bytes, k, 2));
  }
  return out;
}

DisassemblyResult disassemble(std::span<const uint8_t> file, const SourceMap* map) {
  DisassemblyResult result;
  // The size test comes first so that the header fields, up to the stack area at bytes 16 to 19,
  // can be read without leaving the file.
  if (file.size() < 20 || std::memcmp(file.data(), "ZUBO", 4) != 0 || read_le(file, 4, 2) != IMAGE_FORMAT) {
    result.error = "not a program image (no \"ZUBO\" header with format 0x0042)";
    return result;
  }
  const uint64_t image_size = read_le(file, 8, 4);
  if (image_size > file.size()) {
    result.error = "the header's image size (" + std::to_string(image_size) + " bytes) exceeds the file (" +
                   std::to_string(file.size()) + " bytes)";
    return result;
  }
  // This minimum is what allows the header writer to read the entry vector without checks of its
  // own.
  if (image_size < CODE_START) {
    result.error = "the image (" + std::to_string(image_size) +
                   " bytes) ends before 0xC0, where code and data start; it cannot be written as source";
    return result;
  }
  if (file.size() > image_size) {
    result.warnings.push_back(std::to_string(file.size() - image_size) +
                              " bytes after the image are not part of it and are left out");
  }
  // Only the first image_size bytes are passed on, so addresses in trailing bytes count as outside
  // the image. Byte 6 is the major version, which decides instruction lengths and patterns.
  result.source = Disassembler(file.first(image_size), file[6], map).run();
  result.ok = true;
  return result;
}

}  // namespace orva::asm_tool
