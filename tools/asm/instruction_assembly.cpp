/*
 * Turns one statement into bytes by trying the patterns of its mnemonic in order until one both
 * matches the operands and can hold their values. Matching fills the slots, the pass evaluates the
 * expressions, the codec writes a local buffer, and the image receives it. Where a pattern matched
 * but failed later, bytes of its length are still emitted, so the statements after it keep their
 * addresses.
 */
#include "asm/instruction_assembly.h"

#include <cctype>

#include "asm/operand_codec.h"
#include "asm/operand_matcher.h"
#include "asm/pattern_set.h"

namespace orva::asm_tool {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "%r, [%r + %i]" as "r, [r + n]" (r register, n number, a address, t target).
std::string readable_syntax(const std::string& syntax) {
  std::string out;
  for (size_t i = 0; i < syntax.size(); ++i) {
    if (syntax[i] != '%' || i + 1 == syntax.size()) {
      out += syntax[i];
      continue;
    }
    switch (syntax[++i]) {
      case 'r': out += 'r'; break;
      case 'i': out += 'n'; break;
      case 'a': out += 'a'; break;
      default: out += 't'; break;
    }
  }
  return out;
}

std::string expected_forms(const std::string& mnemonic, const std::vector<const Pattern*>& patterns) {
  std::string text;
  for (const Pattern* p : patterns) {
    std::string form = mnemonic;
    if (!p->syntax.empty()) form += " " + readable_syntax(p->syntax);
    // Forms that read alike once the markers are replaced are listed once. The quotes belong to
    // the search, so 'x r' is not mistaken for a part of 'x r, r'.
    if (text.find("'" + form + "'") != std::string::npos) continue;
    if (!text.empty()) text += ", ";
    text += "'" + form + "'";
  }
  return text;
}

}  // namespace

void assemble_instruction(AssemblyPass& pass, const Statement& s) {
  const std::string mnemonic = lower(s.name);
  const PatternSet& set = PatternSet::instance();
  const std::vector<const Pattern*>& candidates = set.with_mnemonic(mnemonic);
  if (candidates.empty()) {
    pass.error("unknown mnemonic '" + s.name + "'");
    return;
  }
  const Token* begin = s.operands.data();
  const Token* end = begin + s.operands.size();
  const uint32_t address = pass.statement_address();

  const Pattern* out_of_range = nullptr;
  std::vector<SlotValue> slots;
  for (const Pattern* p : candidates) {
    if (!match_operands(*p, begin, end, slots)) continue;
    std::vector<int64_t> values(p->slots.size(), 0);
    bool evaluated = true;
    for (size_t i = 0; i < p->slots.size(); ++i) {
      if (p->slots[i].syntax == SlotSyntax::REGISTER) {
        values[i] = slots[i].register_offset;
      } else if (!pass.evaluate(slots[i].expression, values[i])) {
        evaluated = false;
      }
    }
    // The buffer must be at least as long as the longest pattern, because the encoder clears and
    // fills pattern.length bytes without knowing its size.
    uint8_t bytes[32] = {};
    if (!evaluated) {
      // Keep the layout: the statement still takes this pattern's bytes.
      pass.image.emit(bytes, p->length);
      return;
    }
    const EncodeError e = encode_instruction(*p, values, address, bytes);
    // The first two bytes, low byte first, form the opcode word. Looking it up must lead back to
    // this pattern, since an operand stored in the low byte can turn the word into one that
    // belongs to another pattern.
    if (e == EncodeError::OUT_OF_RANGE ||
        (e == EncodeError::NONE && set.for_opcode_word(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)) != p)) {
      // The value does not fit this pattern's field (or would select another
      // instruction): a later pattern may take it.
      if (!out_of_range) out_of_range = p;
      continue;
    }
    // Branch errors do not move on to a later pattern. They are reported, and the bytes are
    // emitted all the same.
    if (e == EncodeError::BRANCH_OUT_OF_RANGE) pass.error("branch out of range");
    if (e == EncodeError::BRANCH_ODD) pass.error("branch target is an odd number of bytes away");
    // This tests the pattern's fixed bits, not the encoded bytes, so an operand placed in the low
    // byte has no influence on it.
    if ((p->opcode_word >> 8) == 251 && (p->opcode_word & 0xFF) != 0)
      pass.call_mode_uses.emplace_back(pass.line(), mnemonic);
    if (std::string err = pass.image.emit(bytes, p->length); !err.empty()) pass.error(err);
    return;
  }
  if (out_of_range) {
    pass.error("operand out of range in '" + mnemonic + "'");
    // The first pattern that matched but could not hold its values sets the number of zero bytes.
    uint8_t zeros[32] = {};
    pass.image.emit(zeros, out_of_range->length);
    return;
  }
  // No pattern gave a length here, so nothing is emitted and the location stays put.
  pass.error("bad operands for '" + mnemonic + "' (expected " + expected_forms(mnemonic, candidates) + ")");
}

}  // namespace orva::asm_tool
