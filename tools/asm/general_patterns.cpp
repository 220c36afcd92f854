/*
 * Generates the assembler patterns of a whole instruction family from tables instead of listing
 * them by hand. Nested loops combine width, operation and mode, and the mode table supplies each
 * combination's syntax and operand slots. The address operations under mode 15 follow separately,
 * because there the operation field selects an address form.
 */
#include "asm/general_patterns.h"

#include <string>
#include <utility>

#include "asm/pattern_set.h"
#include "vm/general_form.h"
#include "vm/instruction_table.h"

namespace orva::asm_tool {
namespace {

// Indexed by the operation number that goes into the opcode word, so the order is part of the
// encoding.
constexpr const char* OPERATION_NAMES[8] = {"mov", "add", "sub", "cmp", "test", "and", "or", "xor"};
constexpr const char* WIDTH_SUFFIXES[4] = {".b", ".w", ".d", ".q"};

// `width` matters only for IMM operands; the other kinds have a fixed placement. An IMM operand
// with width 1 becomes IMM16.
Slot slot_of(const GeneralOperand& o, uint8_t width) {
  switch (o.kind) {
    case GeneralOperandKind::REG_BYTE: return {SlotSyntax::REGISTER, Placement::BYTE_REG, o.offset};
    case GeneralOperandKind::REG_WORD: return {SlotSyntax::REGISTER, Placement::WORD_REG, o.offset};
    case GeneralOperandKind::DISP32: return {SlotSyntax::IMMEDIATE, Placement::IMM32, o.offset};
    case GeneralOperandKind::ADDR32: return {SlotSyntax::ADDRESS, Placement::IMM32, o.offset};
    case GeneralOperandKind::IMM: break;
  }
  constexpr Placement by_width[4] = {Placement::IMM8_WORD, Placement::IMM16, Placement::IMM32, Placement::IMM64};
  return {SlotSyntax::IMMEDIATE, by_width[width], o.offset};
}

// Fills in the template text only and leaves `items` empty.
void add(std::vector<Pattern>& out, std::string mnemonic, std::string syntax, uint16_t word, std::vector<Slot> slots) {
  Pattern p;
  p.mnemonic = std::move(mnemonic);
  p.syntax = std::move(syntax);
  p.opcode_word = word;
  p.length = static_cast<uint8_t>(general_length(word));
  p.slots = std::move(slots);
  out.push_back(std::move(p));
}

// Slots follow the operand order of the mode table, which must agree with the order of the markers
// in that mode's syntax.
std::vector<Slot> mode_slots(uint8_t mode, uint8_t width) {
  std::vector<Slot> slots;
  const GeneralMode& m = GENERAL_MODES[mode];
  for (size_t i = 0; i < m.count; ++i) slots.push_back(slot_of(m.operands[i], width));
  return slots;
}

}  // namespace

void add_general_patterns(std::vector<Pattern>& out, std::vector<std::string>& problems) {
  for (uint8_t width = 0; width < 4; ++width) {
    for (uint8_t op = 0; op < 8; ++op) {
      const std::string m = std::string(OPERATION_NAMES[op]) + WIDTH_SUFFIXES[width];
      for (uint8_t mode = 0; mode < GENERAL_MODE_COUNT; ++mode) {
        add(out, m, GENERAL_MODES[mode].syntax, general_opcode_word(width, op, mode), mode_slots(mode, width));
      }
    }
  }
  // Mode 15: `lea` takes the written forms of modes 0..4, `pusha` those of
  // the address forms A0..A4. The other operations and widths have no
  // effect and no written form.
  for (uint8_t op = 0; op < GENERAL_ADDRESS_OPERATIONS; ++op) {
    // `op` plays two parts: it is the operation field of the word and the mode whose syntax and
    // slots are borrowed. With op 2, the word has mode 15 but is written like mode 2.
    add(out, "lea", GENERAL_MODES[op].syntax, general_opcode_word(0, op, 15), mode_slots(op, 0));
  }
  for (uint8_t op = 0; op < GENERAL_ADDRESS_OPERATIONS; ++op) {
    const AddressForm a = static_cast<AddressForm>(op);
    Pattern p;
    p.mnemonic = "pusha";
    p.syntax = address_form_syntax(a);
    p.opcode_word = general_opcode_word(1, op, 15);
    const std::string problem = fill_form_pattern(p, address_form(a));
    // A form that does not fit is reported and left out, and the remaining forms are still added.
    if (!problem.empty()) {
      problems.push_back(problem);
      continue;
    }
    p.length = static_cast<uint8_t>(general_length(p.opcode_word));
    out.push_back(std::move(p));
  }
}

}  // namespace orva::asm_tool
