#include "asm/pattern_set.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "asm/general_patterns.h"
#include "vm/instruction_table.h"

namespace orva::asm_tool {
namespace {

// PAD16 holds no operand, and fill_form_pattern drops it before asking for a placement, so the
// return after the switch is only a fallback.
Placement placement_of(Field f) {
  switch (f) {
    case Field::LOW_REG: return Placement::LOW_BYTE_REG;
    case Field::LOW_IMM: return Placement::LOW_BYTE_IMM;
    case Field::LOW_DISP: return Placement::BRANCH;
    case Field::WORD_REG: return Placement::WORD_REG;
    case Field::REG_LO:
    case Field::REG_HI: return Placement::BYTE_REG;
    case Field::IMM8: return Placement::IMM8_WORD;
    case Field::IMM16: return Placement::IMM16;
    case Field::SIMM16: return Placement::SIMM16;
    case Field::IMM32:
    case Field::ADDR32: return Placement::IMM32;
    case Field::IMM64: return Placement::IMM64;
    case Field::PAD16: break;
  }
  return Placement::IMM16;
}

bool is_register_placement(Placement p) {
  return p == Placement::LOW_BYTE_REG || p == Placement::BYTE_REG || p == Placement::WORD_REG;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that itself contains `from` is
  // not expanded again.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Builds the pattern of one table row (one member of an S_ADDR group when
// `address_form` >= 0).
void add_row_pattern(const InstructionRow& row, int address_form, std::vector<Pattern>& out,
                     std::vector<std::string>& problems) {
  Pattern p;
  p.mnemonic = row.mnemonic;
  p.syntax = row.syntax;
  Form form = row.form;
  // A negative sub marks a row whose low byte does not select the instruction; its pattern carries
  // 0 there.
  uint8_t sub = row.sub >= 0 ? static_cast<uint8_t>(row.sub) : 0;
  if (address_form >= 0) {
    const AddressForm a = static_cast<AddressForm>(address_form);
    p.syntax = replace_all(row.syntax, "%m", address_form_syntax(a));
    form = orva::address_form(a);
    // The members of a group take consecutive low bytes: with sub 8, address form 3 gets low byte
    // 11.
    sub = static_cast<uint8_t>(sub + address_form);
  }
  // The opcode is the high byte: opcode 0x12 with sub 0x03 gives 0x1203.
  p.opcode_word = static_cast<uint16_t>(row.opcode << 8 | sub);
  const std::string problem = fill_form_pattern(p, form);
  if (!problem.empty()) {
    problems.push_back("opcode " + std::to_string(row.opcode) + " sub " + std::to_string(row.sub) + " " + problem);
    return;
  }
  out.push_back(std::move(p));
}

}  // namespace

std::string fill_form_pattern(Pattern& p, Form form) {
  const FormInfo& info = form_info(form);
  std::vector<std::pair<Field, uint8_t>> fields;
  for (size_t i = 0; i < info.field_count; ++i) {
    // The offset is looked up with the index in the full field list, so leaving out the padding
    // does not shift the operands behind it.
    if (info.fields[i] != Field::PAD16) fields.emplace_back(info.fields[i], field_offset(info, i));
  }
  p.length = info.length;
  std::vector<SlotSyntax> syntaxes;
  std::string error;
  const std::string where = "'" + p.mnemonic + " " + p.syntax + "'";
  if (!parse_template(p.syntax, p.items, syntaxes, error)) return where + ": " + error;
  // Operands and fields are paired by position, so the counts must agree before the loop below may
  // index both lists.
  if (syntaxes.size() != fields.size()) {
    return where + ": template has " + std::to_string(syntaxes.size()) + " operands, form has " +
           std::to_string(fields.size());
  }
  p.slots.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    const Placement placement = placement_of(fields[i].first);
    // The first test fails when just one side is a register: register syntax needs a register
    // field, and a register field accepts nothing else. A branch field also insists on a target.
    if ((syntaxes[i] == SlotSyntax::REGISTER) != is_register_placement(placement) ||
        (placement == Placement::BRANCH && syntaxes[i] != SlotSyntax::TARGET)) {
      return where + ": operand " + std::to_string(i + 1) + " does not fit its field";
    }
    p.slots.push_back({syntaxes[i], placement, fields[i].second});
  }
  return {};
}

const PatternSet& PatternSet::instance() {
  // Built on the first call and shared from then on; the language makes this initialisation happen
  // once even with several threads.
  static const PatternSet set;
  return set;
}

PatternSet::PatternSet() {
  for (size_t i = 0; i < INSTRUCTION_ROW_COUNT; ++i) {
    const InstructionRow& row = INSTRUCTION_ROWS[i];
    if (row.form == Form::GENERAL) continue;
    if (row.form == Form::S_ADDR) {
      for (int k = 0; k < ADDRESS_FORM_COUNT; ++k) add_row_pattern(row, k, patterns_, problems_);
    } else {
      add_row_pattern(row, -1, patterns_, problems_);
    }
  }
  // General patterns arrive with their slots already filled in, so the check runs the other way
  // round here: the parsed template is compared with the slots. The index marks where they start,
  // since the table rows before it were checked by fill_form_pattern.
  const size_t general_begin = patterns_.size();
  add_general_patterns(patterns_, problems_);
  for (size_t i = general_begin; i < patterns_.size(); ++i) {
    Pattern& p = patterns_[i];
    std::vector<SlotSyntax> syntaxes;
    std::string error;
    if (!parse_template(p.syntax, p.items, syntaxes, error)) {
      problems_.push_back(p.mnemonic + ": " + error);
      continue;
    }
    bool fits = syntaxes.size() == p.slots.size();
    // Testing `fits` first ends the loop at the first mismatch and keeps k inside p.slots when the
    // sizes differ.
    for (size_t k = 0; fits && k < syntaxes.size(); ++k) fits = syntaxes[k] == p.slots[k].syntax;
    if (!fits)
      problems_.push_back("'" + p.mnemonic + " " + p.syntax + "': the template does not fit the mode's operands");
  }

  // From here on patterns_ must not grow or be reordered, because a reallocation would leave the
  // pointers in both indexes dangling.
  for (size_t i = 0; i < patterns_.size(); ++i) {
    Pattern& p = patterns_[i];
    p.order = static_cast<int>(i);
    // Each comparison adds 0 or 1, so "[fp + %i]" counts one literal name and "[%r + %i]" none.
    for (const TemplateItem& item : p.items) p.literal_names += !item.is_slot && item.literal.kind == TokenKind::IDENT;
    by_mnemonic_[p.mnemonic].push_back(&p);
  }
  for (auto& [name, list] : by_mnemonic_) {
    // The lists were filled in table order, and the stable sort keeps that order among patterns
    // with equal counts.
    std::stable_sort(list.begin(), list.end(),
                     [](const Pattern* a, const Pattern* b) { return a->literal_names > b->literal_names; });
  }

  // Opcode words: rows with a selecting low byte (and the general family)
  // claim their own word; rows whose low byte is an operand or ignored take
  // every word of their opcode (both opcodes of a branch) that is left.
  auto whole_opcode_row = [](const Pattern& p) -> const InstructionRow* {
    const uint8_t opcode = static_cast<uint8_t>(p.opcode_word >> 8);
    if (opcode == 86 || opcode == 87) return nullptr;
    const RowMatch m = find_row(p.opcode_word);
    return m.row && m.row->sub < 0 ? m.row : nullptr;
  };
  // This pass has to finish before the next one, which fills only empty words; otherwise a row
  // covering its whole opcode could take a word that a more specific row selects.
  for (const Pattern& p : patterns_) {
    if (!whole_opcode_row(p)) by_word_[p.opcode_word] = &p;
  }
  for (const Pattern& p : patterns_) {
    const InstructionRow* row = whole_opcode_row(p);
    if (!row) continue;
    // A branch row also owns the opcode after its own: for opcode 0x20 it covers the words 0x2000
    // to 0x21FF.
    const int opcodes = row->form == Form::BRANCH ? 2 : 1;
    for (int k = 0; k < opcodes; ++k) {
      for (int low = 0; low < 256; ++low) {
        const uint16_t word = static_cast<uint16_t>((row->opcode + k) << 8 | low);
        if (!by_word_[word]) by_word_[word] = &p;
      }
    }
  }
}

const std::vector<const Pattern*>& PatternSet::with_mnemonic(const std::string& mnemonic) const {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const std::vector<const Pattern*> none;
  auto it = by_mnemonic_.find(mnemonic);
  return it == by_mnemonic_.end() ? none : it->second;
}

}  // namespace orva::asm_tool
