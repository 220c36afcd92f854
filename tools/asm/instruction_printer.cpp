/*
 * Prints an instruction by copying its pattern's template and replacing each marker with the text
 * of the next slot value. Values must come in slot order, one for each marker, as the operand
 * decoder returns them. Numbers, signs and names are chosen so that the text can be matched
 * against the same template again.
 */
#include "asm/instruction_printer.h"

#include <cstdio>

#include "asm/predefined_symbols.h"
#include "asm/register_names.h"

namespace orva::asm_tool {

std::string format_number(uint64_t value) {
  if (value < 10) return std::to_string(value);
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
  return buf;
}

namespace {

std::string format_signed(int64_t value) {
  // The negation is done in unsigned arithmetic, where even the lowest 64-bit value has a defined
  // result. -16 prints as -0x10.
  return value < 0 ? "-" + format_number(static_cast<uint64_t>(0) - static_cast<uint64_t>(value))
                   : format_number(static_cast<uint64_t>(value));
}

// Value as it is displayed: signed for frame offsets and displacements.
int64_t display_value(const Slot& slot, int64_t value, bool after_plus) {
  if (slot.placement == Placement::SIMM16) return value;
  // A 32-bit field is decoded without sign, so 0xFFFFFFFC after a plus sign becomes -4 here;
  // elsewhere it stays a large positive number.
  if (slot.placement == Placement::IMM32 && slot.syntax == SlotSyntax::IMMEDIATE && after_plus) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  return value;
}

std::string format_slot(const Pattern& pattern, const Slot& slot, int64_t value, const LabelLookup& label_for) {
  switch (slot.syntax) {
    case SlotSyntax::REGISTER: return format_register(static_cast<uint32_t>(value));
    case SlotSyntax::TARGET:
    case SlotSyntax::ADDRESS: {
      // The lookup itself may be unset, and an empty label falls through to the plain number.
      if (label_for) {
        if (std::string label = label_for(value); !label.empty()) return label;
      }
      return format_signed(value);
    }
    case SlotSyntax::IMMEDIATE:
      if (pattern.mnemonic == "svc") {
        if (std::string name = service_name(static_cast<uint8_t>(value)); !name.empty()) return name;
      }
      // Without this case a 64-bit value with its top bit set would print as negative.
      if (slot.placement == Placement::IMM64) return format_number(static_cast<uint64_t>(value));
      return format_signed(value);
  }
  return {};
}

}  // namespace

std::string format_instruction(const Pattern& pattern, const std::vector<int64_t>& values,
                               const LabelLookup& label_for) {
  std::string out = pattern.mnemonic;
  if (pattern.syntax.empty()) return out;
  out += ' ';
  size_t slot = 0;
  for (size_t i = 0; i < pattern.syntax.size(); ++i) {
    const char c = pattern.syntax[i];
    if (c != '%') {
      out += c;
      continue;
    }
    ++i;
    const Slot& s = pattern.slots[slot];
    // Looks at the text already printed, so it sees the template's "+ " just before this slot.
    const bool after_plus = out.size() >= 2 && out.compare(out.size() - 2, 2, "+ ") == 0;
    int64_t value = display_value(s, values[slot], after_plus);
    // Turns "+ -4" into "- 4". The operand matcher accepts '-' in place of the template's '+' and
    // negates the expression, which restores -4.
    if (after_plus && value < 0 && s.syntax == SlotSyntax::IMMEDIATE) {
      out.replace(out.size() - 2, 2, "- ");
      value = -value;
    }
    out += format_slot(pattern, s, value, label_for);
    ++slot;
  }
  return out;
}

}  // namespace orva::asm_tool
