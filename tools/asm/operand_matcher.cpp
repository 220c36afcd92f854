#include "asm/operand_matcher.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "asm/register_names.h"

namespace orva::asm_tool {
namespace {

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Tokens other than names are compared by their text, so a number in a template matches only the
// same spelling.
bool literal_matches(const Token& literal, const Token& input) {
  if (literal.kind != input.kind) return false;
  if (literal.kind == TokenKind::IDENT) return same_name(literal.text, input.text);
  return literal.text == input.text;
}

bool ends_expression(const Token& t) {
  if (t.kind == TokenKind::STRING) return true;
  if (t.kind == TokenKind::IDENT) return parse_register(t.text).has_value();
  // Round brackets are not listed, because they may belong to the expression itself.
  return t.is(",") || t.is("[") || t.is("]");
}

class Matcher {
 public:
  Matcher(const Pattern& p, const Token* begin, const Token* end, std::vector<SlotValue>& out)
      : p_(p), end_(end), out_(out) {
    (void)begin;
    // Resets the caller's vector to one empty value for each slot, so nothing remains from a
    // pattern tried before.
    out_.assign(p.slots.size(), SlotValue{});
  }

  bool match(size_t item, const Token* at, bool negate_next) {
    // Template and operands must run out together; an empty template therefore matches only an
    // empty operand list.
    if (item == p_.items.size()) return at == end_;
    const TemplateItem& t = p_.items[item];
    if (!t.is_slot) {
      if (at == end_) return false;
      if (literal_matches(t.literal, *at)) return match(item + 1, at + 1, false);
      // '+' before an expression slot also accepts '-'.
      if (t.literal.is("+") && at->is("-") && item + 1 < p_.items.size() && p_.items[item + 1].is_slot &&
          p_.slots[p_.items[item + 1].slot].syntax != SlotSyntax::REGISTER) {
        // The flag reaches only the next item, which the condition above has shown to be an
        // expression slot.
        return match(item + 1, at + 1, true);
      }
      return false;
    }
    if (at == end_) return false;
    SlotValue& v = out_[t.slot];
    if (p_.slots[t.slot].syntax == SlotSyntax::REGISTER) {
      if (at->kind != TokenKind::IDENT) return false;
      const auto reg = parse_register(at->text);
      if (!reg) return false;
      v.register_offset = *reg;
      return match(item + 1, at + 1, false);
    }
    // An expression never holds a register, a comma, a bracket or a string,
    // so it ends before the first of them; and it can only end where the
    // rest of the template can go on.
    const Token* limit = at;
    while (limit != end_ && !ends_expression(*limit)) ++limit;
    const TemplateItem* next = item + 1 < p_.items.size() ? &p_.items[item + 1] : nullptr;
    // Starting at at + 1 gives the expression at least one token. If the first token already ends
    // an expression, limit equals at and the loop does not run.
    for (const Token* stop = at + 1; stop <= limit; ++stop) {
      // The last slot has to take everything that is left.
      if (!next && stop != end_) continue;
      if (next && !next->is_slot &&
          (stop == end_ || !(literal_matches(next->literal, *stop) || (next->literal.is("+") && stop->is("-"))))) {
        // In "[r10 + 2 * 3]" against "[%r + %i]" the stop at '*' is skipped, because the template
        // needs ']' there, and the slot gets 2 * 3.
        continue;
      }
      std::string error;
      Expression e;
      if (!Expression::parse(at, stop, e, error)) continue;
      v.expression = negate_next ? e.negated() : std::move(e);
      // When the rest fails, the loop goes on to a longer run and overwrites the slot's
      // expression.
      if (match(item + 1, stop, false)) return true;
    }
    return false;
  }

 private:
  const Pattern& p_;
  const Token* end_;
  std::vector<SlotValue>& out_;
};

}  // namespace

// After a false result `out` may hold values from a partial match, so it is meaningful only when
// this returns true.
bool match_operands(const Pattern& pattern, const Token* begin, const Token* end, std::vector<SlotValue>& out) {
  return Matcher(pattern, begin, end, out).match(0, begin, false);
}

}  // namespace orva::asm_tool
