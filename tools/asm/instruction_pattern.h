// Instruction patterns: one written form of one opcode word (or, for branches,
// of a pair of opcodes). Every table row gives one pattern, every S_ADDR row
// five (one per address form), and the general two-operand family one per
// width, operation and mode. The assembler matches source operands against a
// pattern's template; the disassembler prints through the same template, so
// the two always agree on the syntax.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asm/token.h"

namespace orva::asm_tool {

// How an operand is written.
enum class SlotSyntax : uint8_t { REGISTER, IMMEDIATE, ADDRESS, TARGET };

// Where an operand value goes in the instruction's bytes.
enum class Placement : uint8_t {
  LOW_BYTE_REG,  // register offset in the low byte of the opcode word
  LOW_BYTE_IMM,  // 8-bit value in the low byte
  BYTE_REG,      // register offset in the byte at `offset`
  WORD_REG,      // register offset in the word at `offset` (up to 0xFFFF)
  IMM8_WORD,     // 8-bit value in the low byte of the word at `offset`, high byte 0
  IMM16,         // 16-bit value, shown unsigned
  SIMM16,        // 16-bit value, shown signed
  IMM32,
  IMM64,
  BRANCH,  // word displacement in bit 8 and the low byte of the opcode word
};

struct Slot {
  SlotSyntax syntax;
  Placement placement;
  uint8_t offset;  // byte offset in the instruction (0 for the low byte)
};

struct TemplateItem {
  bool is_slot = false;
  uint8_t slot = 0;  // index into Pattern::slots
  Token literal;     // when !is_slot
};

struct Pattern {
  std::string mnemonic;  // lower case
  std::string syntax;    // operand template with %r %i %a %t markers
  std::vector<TemplateItem> items;
  std::vector<Slot> slots;   // in the order they are written
  uint16_t opcode_word = 0;  // the fixed bits; BRANCH patterns give the forward opcode
  uint8_t length = 0;
  int literal_names = 0;  // identifier literals in the template ("fp", "seg1")
  int order = 0;          // position in the pattern list
};

// Parses a template ("%r, [%r + %i]") into items and slot syntaxes. Returns
// false for a malformed template.
bool parse_template(const std::string& syntax, std::vector<TemplateItem>& items, std::vector<SlotSyntax>& slots,
                    std::string& error);

}  // namespace orva::asm_tool
