#include "asm/general_patterns.h"

#include <string>

#include "vm/general_form.h"

namespace orva::asm_tool {
namespace {

constexpr const char* OPERATION_NAMES[8] = {"mov", "add", "sub", "cmp", "test", "and", "or", "xor"};
constexpr const char* WIDTH_SUFFIXES[4] = {".b", ".w", ".d", ".q"};

struct Operand {
  SlotSyntax syntax;
  Placement placement;
  uint8_t offset;
};

Operand reg_byte(uint8_t offset) { return {SlotSyntax::REGISTER, Placement::BYTE_REG, offset}; }
Operand reg_word(uint8_t offset) { return {SlotSyntax::REGISTER, Placement::WORD_REG, offset}; }
Operand disp32(uint8_t offset) { return {SlotSyntax::IMMEDIATE, Placement::IMM32, offset}; }
Operand addr32(uint8_t offset) { return {SlotSyntax::ADDRESS, Placement::IMM32, offset}; }

Operand immediate(uint8_t width, uint8_t offset) {
  constexpr Placement by_width[4] = {Placement::IMM8_WORD, Placement::IMM16, Placement::IMM32, Placement::IMM64};
  return {SlotSyntax::IMMEDIATE, by_width[width], offset};
}

void add(std::vector<Pattern>& out, std::string mnemonic, std::string syntax, uint16_t word,
         std::initializer_list<Operand> operands) {
  Pattern p;
  p.mnemonic = std::move(mnemonic);
  p.syntax = std::move(syntax);
  p.opcode_word = word;
  p.length = static_cast<uint8_t>(general_length(word));
  for (const Operand& o : operands) p.slots.push_back({o.syntax, o.placement, o.offset});
  out.push_back(std::move(p));
}

}  // namespace

void add_general_patterns(std::vector<Pattern>& out) {
  for (uint8_t width = 0; width < 4; ++width) {
    for (uint8_t op = 0; op < 8; ++op) {
      const std::string m = std::string(OPERATION_NAMES[op]) + WIDTH_SUFFIXES[width];
      auto word = [&](uint8_t mode) { return general_opcode_word(width, op, mode); };
      add(out, m, "%r, [%r]", word(0), {reg_byte(2), reg_byte(3)});
      add(out, m, "%r, [%r + %i]", word(1), {reg_byte(2), reg_byte(3), disp32(4)});
      add(out, m, "%r, [%a]", word(2), {reg_byte(2), addr32(4)});
      add(out, m, "%r, [%i + %r + %i]", word(3), {reg_byte(2), disp32(4), reg_byte(3), disp32(8)});
      add(out, m, "%r, [%r + %r]", word(4), {reg_byte(2), reg_byte(3), reg_word(4)});
      add(out, m, "[%r], %r", word(5), {reg_byte(2), reg_byte(3)});
      add(out, m, "[%r], %i", word(6), {reg_byte(2), immediate(width, 4)});
      add(out, m, "[%r + %i], %r", word(7), {reg_byte(2), disp32(4), reg_byte(3)});
      add(out, m, "[%r + %i], %i", word(8), {reg_byte(2), disp32(4), immediate(width, 8)});
      add(out, m, "[%a], %r", word(9), {addr32(4), reg_byte(2)});
      add(out, m, "[%a], %i", word(10), {addr32(2), immediate(width, 6)});
      add(out, m, "[%i + %r + %i], %r", word(11), {disp32(4), reg_byte(2), disp32(8), reg_byte(3)});
      add(out, m, "[%i + %r + %i], %i", word(12), {disp32(4), reg_byte(2), disp32(8), immediate(width, 12)});
      add(out, m, "[%r + %r], %r", word(13), {reg_byte(2), reg_byte(3), reg_word(4)});
      add(out, m, "[%r + %r], %i", word(14), {reg_byte(2), reg_byte(3), immediate(width, 4)});
    }
  }
  // Mode 15: address arithmetic. Operations 5..7 and widths 2 and 3 have no
  // effect and no written form.
  auto lea = [](uint8_t op) { return general_opcode_word(0, op, 15); };
  add(out, "lea", "%r, [%r]", lea(0), {reg_byte(2), reg_byte(3)});
  add(out, "lea", "%r, [%r + %i]", lea(1), {reg_byte(2), reg_byte(3), disp32(4)});
  add(out, "lea", "%r, [%a]", lea(2), {reg_byte(2), addr32(4)});
  add(out, "lea", "%r, [%i + %r + %i]", lea(3), {reg_byte(2), disp32(4), reg_byte(3), disp32(8)});
  add(out, "lea", "%r, [%r + %r]", lea(4), {reg_byte(2), reg_byte(3), reg_word(4)});
  auto pusha = [](uint8_t op) { return general_opcode_word(1, op, 15); };
  add(out, "pusha", "[%r]", pusha(0), {reg_word(2)});
  add(out, "pusha", "[%r + %i]", pusha(1), {reg_word(2), disp32(4)});
  add(out, "pusha", "[%a]", pusha(2), {addr32(2)});
  add(out, "pusha", "[%i + %r + %i]", pusha(3), {disp32(4), reg_word(2), disp32(8)});
  add(out, "pusha", "[%r + %r]", pusha(4), {reg_byte(2), reg_byte(3)});
}

}  // namespace orva::asm_tool
