// All instruction patterns, indexed by mnemonic (for the assembler) and by
// opcode word (for the disassembler).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "asm/instruction_pattern.h"
#include "vm/instruction_forms.h"

namespace orva::asm_tool {

// Completes a pattern whose mnemonic, syntax and opcode word are set, for an
// instruction of `form`: its template items, its slots (placement and offset
// from the form's fields, in written order) and its length. Returns what is
// wrong when the template does not fit the form, or an empty string.
std::string fill_form_pattern(Pattern& p, Form form);

class PatternSet {
 public:
  static const PatternSet& instance();

  // Patterns written with this (lower-case) mnemonic, most specific first:
  // templates with more literal names ("[fp + %i]") before general ones
  // ("[%r + %i]"), then in table order. Empty when the mnemonic is unknown.
  const std::vector<const Pattern*>& with_mnemonic(const std::string& mnemonic) const;

  // The pattern that decodes this opcode word, or nullptr (reserved words,
  // no-operations without a row, undefined general modes).
  const Pattern* for_opcode_word(uint16_t word) const { return by_word_[word]; }

  const std::vector<Pattern>& all() const { return patterns_; }

  // Problems found while building the set from the instruction table (a
  // template that does not fit its form); empty for a sound table.
  const std::vector<std::string>& build_problems() const { return problems_; }

 private:
  PatternSet();
  std::vector<Pattern> patterns_;
  std::map<std::string, std::vector<const Pattern*>> by_mnemonic_;
  std::array<const Pattern*, 65536> by_word_{};
  std::vector<std::string> problems_;
};

}  // namespace orva::asm_tool
