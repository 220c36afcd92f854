/*
 * Turns one instruction statement into bytes in the pass's image. The candidates for the mnemonic
 * are tried in order, and the first whose template matches and whose fields can hold the values is
 * used. Operand values are evaluated per candidate, since the template decides how the tokens
 * split into slots. Several failure paths still emit the instruction's length, so that later
 * statements keep their addresses.
 */
#include "asm/instruction_assembly.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asm/operand_codec.h"
#include "asm/operand_matcher.h"
#include "asm/pattern_set.h"
#include "asm/register_names.h"

namespace orva::asm_tool {
namespace {

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
  // hence the cast to unsigned char.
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

// Patterns that differ only in encoding read the same, so each form is listed once. Searching with
// the quotes included keeps a short form from being mistaken for the start of a longer one.
std::string expected_forms(const std::string& mnemonic, const std::vector<const Pattern*>& patterns) {
  std::string text;
  for (const Pattern* p : patterns) {
    std::string form = mnemonic;
    if (!p->syntax.empty()) form += " " + readable_syntax(p->syntax);
    if (text.find("'" + form + "'") != std::string::npos) continue;
    if (!text.empty()) text += ", ";
    text += "'" + form + "'";
  }
  return text;
}

// Negative values print as a sign and magnitude, so -16 gives "-0x10". Negating after the cast to
// unsigned also works for INT64_MIN, which has no positive counterpart in int64_t.
std::string hex(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, v < 0 ? "-0x%llX" : "0x%llX",
                static_cast<unsigned long long>(v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v)));
  return buf;
}

// "300 (0x12C) is outside -128..255"
std::string outside(int64_t v, ValueRange range) {
  return std::to_string(v) + " (" + hex(v) + ") is outside " + std::to_string(range.low) + ".." +
         std::to_string(range.high);
}

// The 6-byte jump that reaches any target, for a short branch.
std::string long_form(const std::string& branch) {
  if (branch == "br") return "jmp";
  return "j" + branch.substr(1);
}

// Brackets written "[e + r]" read as "[r + e]", the form the machine has.
Tokens register_first(const Tokens& in) {
  // For example, "[4 + r8e]" becomes "[r8e + 4]". Only a register directly before the closing
  // bracket and after a + is moved.
  Tokens out = in;
  for (size_t open = 0; open < out.size(); ++open) {
    if (!out[open].is("[")) continue;
    size_t close = open + 1;
    while (close < out.size() && !out[close].is("]") && !out[close].is("[")) ++close;
    // Between the brackets there must be at least three tokens: an expression, the + and the
    // register. A second "[" before the "]" also rules the bracket out.
    if (close >= out.size() || !out[close].is("]") || close < open + 4) continue;
    const Token& reg = out[close - 1];
    if (reg.kind != TokenKind::IDENT || !parse_register(reg.text) || !out[close - 2].is("+")) continue;
    bool registers_before = false;
    for (size_t k = open + 1; k + 2 < close; ++k)
      registers_before |= out[k].kind == TokenKind::IDENT && parse_register(out[k].text).has_value();
    // With a register already in front, the order is left as written.
    if (registers_before) continue;
    // The tokens are gathered in a separate vector because the copy back overwrites their old
    // places. The count does not change, so the brackets stay where they are.
    Tokens moved = {reg, out[close - 2]};
    moved.insert(moved.end(), out.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                 out.begin() + static_cast<std::ptrdiff_t>(close) - 2);
    std::copy(moved.begin(), moved.end(), out.begin() + static_cast<std::ptrdiff_t>(open) + 1);
  }
  return out;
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
  const Tokens operands = register_first(s.operands);
  const Token* begin = operands.data();
  const Token* end = begin + operands.size();
  const uint32_t address = pass.statement_address();

  // Keeps the first pattern that matched but could not take the value; its length is used if no
  // later one succeeds.
  const Pattern* out_of_range = nullptr;
  std::string range_message;  // of the last pattern whose field the value does not fit
  std::vector<SlotValue> slots;
  for (const Pattern* p : candidates) {
    if (!match_operands(*p, begin, end, slots)) continue;
    std::vector<int64_t> values(p->slots.size(), 0);
    bool evaluated = true;
    // Registers bring their offset from the matcher, while other operands are evaluated. The loop
    // continues after a failure, so each operand expression is still passed to pass.evaluate.
    for (size_t i = 0; i < p->slots.size(); ++i) {
      if (p->slots[i].syntax == SlotSyntax::REGISTER) {
        values[i] = slots[i].register_offset;
      } else if (!pass.evaluate(slots[i].expression, values[i])) {
        evaluated = false;
      }
    }
    uint8_t bytes[32] = {};
    if (!evaluated) {
      // Keep the layout: the statement still takes this pattern's bytes.
      pass.image.emit(bytes, p->length);
      return;
    }
    size_t slot = 0;
    const EncodeError e = encode_instruction(*p, values, address, bytes, &slot);
    // An operand can share the opcode word, as with the low-byte placements, so the encoded word
    // is looked up again and must lead back to this pattern. The word is little-endian: bytes 0x34
    // 0x12 give 0x1234.
    if (e == EncodeError::OUT_OF_RANGE ||
        (e == EncodeError::NONE && set.for_opcode_word(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)) != p)) {
      // The value does not fit this pattern's field (or would select another
      // instruction): a later pattern may take it.
      if (!out_of_range) out_of_range = p;
      if (e == EncodeError::OUT_OF_RANGE)
        range_message = ": " + outside(values[slot], placement_range(p->slots[slot].placement));
      continue;
    }
    // Neither branch error returns early: the bytes are still emitted below, which keeps the
    // addresses of the following statements.
    if (e == EncodeError::BRANCH_OUT_OF_RANGE) {
      const int64_t distance = values[slot] - static_cast<int64_t>(address);
      const ValueRange reach = placement_range(Placement::BRANCH);
      // Positive in both directions: the excess over the high end when jumping forward, or the
      // shortfall below the low end when jumping back.
      const int64_t beyond = distance > reach.high ? distance - reach.high : reach.low - distance;
      pass.error("branch out of range: the target " + hex(values[slot]) + " is " + std::to_string(distance) +
                 " bytes from the branch, " + std::to_string(beyond) + " beyond its reach of " +
                 std::to_string(reach.low) + "..+" + std::to_string(reach.high) + " (the 6-byte '" +
                 long_form(mnemonic) + "' reaches any address)");
    }
    if (e == EncodeError::BRANCH_ODD) pass.error("branch target is an odd number of bytes away");
    // Only recorded here, with the line and mnemonic; no error is raised at this point.
    if ((p->opcode_word >> 8) == 251 && (p->opcode_word & 0xFF) != 0)
      pass.call_mode_uses.emplace_back(pass.line(), mnemonic);
    if (std::string err = pass.image.emit(bytes, p->length); !err.empty()) pass.error(err);
    return;
  }
  // Some template matched, but no candidate could take the values. Zeros of the first such
  // pattern's length hold the place.
  if (out_of_range) {
    pass.error("operand out of range in '" + mnemonic + "'" + range_message);
    uint8_t zeros[32] = {};
    pass.image.emit(zeros, out_of_range->length);
    return;
  }
  // Reached only when no template matched, so there is no length to reserve and nothing is
  // emitted.
  pass.error("bad operands for '" + mnemonic + "' (expected " + expected_forms(mnemonic, candidates) + ")");
}

}  // namespace orva::asm_tool
