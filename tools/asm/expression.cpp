/*
 * Parses a run of tokens into a tree of nodes and computes its 64-bit value. The parser reads
 * operands and folds binary operators by strength, storing nodes in one flat vector where an
 * operand comes before the operator that uses it; links between nodes are indices. Evaluation is a
 * separate recursive walk from the root that asks the caller's context for symbols and for the
 * value of `$`. One parsed expression can therefore be evaluated repeatedly, with different symbol
 * values.
 */
#include "asm/expression.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "asm/register_names.h"

namespace orva::asm_tool {

// Lives for a single parse and works directly on the caller's tokens and output. Its parsing
// methods return a node index, or -1 once `error` has been set, and each caller passes the -1 up.
class ExpressionParser {
 public:
  ExpressionParser(const Token* begin, const Token* end, Expression& out) : p_(begin), end_(end), out_(out) {}

  // The root is set only on success, so `out` may be used only when this returns true.
  bool run(std::string& error) {
    out_.nodes_.clear();
    if (p_ == end_) return fail(error, "missing expression");
    const int root = binary(0, error);
    if (root < 0) return false;
    // binary() simply stops at a token that is no binary operator, so for "1 2" it returns after
    // the 1. The leftover 2 has to be refused here.
    if (p_ != end_) return fail(error, "unexpected '" + spelling(*p_) + "' in expression");
    out_.root_ = root;
    return true;
  }

 private:
  static std::string spelling(const Token& t) {
    if (t.kind == TokenKind::STRING) return "\"" + t.text + "\"";
    if (t.kind == TokenKind::CHAR) return "'" + std::string(1, static_cast<char>(t.number)) + "'";
    return t.text;
  }
  static bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
  }
  // Adds a node; nodes deeper than MAX_DEPTH are refused so that neither
  // parsing nor evaluation can exhaust the stack.
  int add(Expression::Node n, std::string& error) {
    // A leaf has depth 1 and an operator one more than its deeper operand. Chains lean left, so
    // length counts as depth too: "1 + 2 + 3" has depth 3, and a plain sum of 1001 terms is
    // refused.
    int depth = 1;
    if (n.left >= 0) depth = std::max(depth, depths_[static_cast<size_t>(n.left)] + 1);
    if (n.right >= 0) depth = std::max(depth, depths_[static_cast<size_t>(n.right)] + 1);
    if (depth > MAX_DEPTH) return fail(error, "expression too long or too deeply nested"), -1;
    out_.nodes_.push_back(std::move(n));
    // Must grow together with nodes_, because both are read with the same index.
    depths_.push_back(depth);
    return static_cast<int>(out_.nodes_.size() - 1);
  }
  static constexpr int MAX_DEPTH = 1000;

  // Binding strength of a binary operator, 0 when the token is none.
  static int precedence(const Token& t, Expression::Op& op) {
    if (t.kind != TokenKind::PUNCT) return 0;
    using O = Expression::Op;
    if (t.text == "|") return op = O::OR, 1;
    if (t.text == "^") return op = O::XOR, 2;
    if (t.text == "&") return op = O::AND, 3;
    if (t.text == "<<") return op = O::SHL, 4;
    if (t.text == ">>") return op = O::SHR, 4;
    if (t.text == "+") return op = O::ADD, 5;
    if (t.text == "-") return op = O::SUB, 5;
    if (t.text == "*") return op = O::MUL, 6;
    if (t.text == "/") return op = O::DIV, 6;
    if (t.text == "%") return op = O::MOD, 6;
    return 0;
  }

  // Parses one operand, then takes operators that bind more strongly than `min_precedence`. In "1
  // + 2 * 3" the right side of + is read by binary(5), which still accepts * (6), giving 1 + (2 *
  // 3).
  int binary(int min_precedence, std::string& error) {
    int left = unary(error);
    if (left < 0) return -1;
    for (;;) {
      if (p_ == end_) return left;
      Expression::Op op{};
      const int prec = precedence(*p_, op);
      // Equal strength also stops, which makes operators group to the left: in "8 - 3 - 2" the
      // inner call returns 3 at the second minus, so the result is (8 - 3) - 2 = 3.
      if (prec == 0 || prec <= min_precedence) return left;
      ++p_;
      const int right = binary(prec, error);
      if (right < 0) return -1;
      left = add({op, 0, {}, left, right}, error);
      if (left < 0) return -1;
    }
  }

  // Parentheses and unary + leave no node behind, so the depth check in add() cannot see them.
  // nesting_ counts the unary() calls still open instead.
  int unary(std::string& error) {
    if (p_ == end_) return fail(error, "missing operand in expression"), -1;
    // Prefix operators and parentheses recurse; their nesting is bounded too.
    if (++nesting_ > MAX_DEPTH) return fail(error, "expression too long or too deeply nested"), -1;
    const int result = unary_inner(error);
    --nesting_;
    return result;
  }

  // Needs at least one token left, which unary() has checked.
  int unary_inner(std::string& error) {
    const Token& t = *p_;
    if (t.is("-") || t.is("~") || t.is("+")) {
      ++p_;
      // The operand is read by unary(), not binary(), so a prefix binds tighter than any binary
      // operator: "-2 * 3" is (-2) * 3.
      const int operand = unary(error);
      if (operand < 0) return -1;
      if (t.is("+")) return operand;
      return add({t.is("-") ? Expression::Op::NEGATE : Expression::Op::INVERT, 0, {}, operand, -1}, error);
    }
    if (t.is("(")) {
      ++p_;
      const int inner = binary(0, error);
      if (inner < 0) return -1;
      if (p_ == end_ || !p_->is(")")) return fail(error, "missing ')' in expression"), -1;
      ++p_;
      return inner;
    }
    ++p_;
    switch (t.kind) {
      case TokenKind::NUMBER:
        if (t.is_float) return fail(error, "float literal '" + t.text + "' in an integer expression"), -1;
        return add({Expression::Op::NUMBER, static_cast<int64_t>(t.number), {}, -1, -1}, error);
      case TokenKind::CHAR: return add({Expression::Op::NUMBER, static_cast<int64_t>(t.number), {}, -1, -1}, error);
      case TokenKind::IDENT:
        // Register names never become symbols, so a label spelled like a register cannot be used
        // in an expression.
        if (parse_register(t.text)) return fail(error, "register '" + t.text + "' in an expression"), -1;
        return add({Expression::Op::SYMBOL, 0, t.text, -1, -1}, error);
      case TokenKind::PUNCT:
        if (t.text == "$") return add({Expression::Op::HERE, 0, {}, -1, -1}, error);
        break;
      case TokenKind::STRING: break;
    }
    return fail(error, "unexpected '" + spelling(t) + "' in expression"), -1;
  }

  const Token* p_;
  const Token* end_;
  Expression& out_;
  std::vector<int> depths_;
  int nesting_ = 0;
};

bool Expression::parse(const Token* begin, const Token* end, Expression& out, std::string& error) {
  return ExpressionParser(begin, end, out).run(error);
}

// Existing indices stay valid because the new node goes at the end and points back to the old
// root. The expression must already have a root.
Expression Expression::negated() const {
  Expression e = *this;
  e.nodes_.push_back({Op::NEGATE, 0, {}, root_, -1});
  e.root_ = static_cast<int>(e.nodes_.size() - 1);
  return e;
}

namespace {

// Leaves are answered by the first switch; operators evaluate their operands first, left before
// right, so the leftmost failure is the one reported.
bool eval_node(const Expression& e, int index, const EvalContext& ctx, int64_t& value, std::string& error) {
  const Expression::Node& n = e.nodes()[static_cast<size_t>(index)];
  using O = Expression::Op;
  switch (n.op) {
    case O::NUMBER: value = n.value; return true;
    case O::HERE: value = ctx.here; return true;
    case O::SYMBOL:
      if (!ctx.lookup || !ctx.lookup(n.name, value)) {
        error = "undefined symbol '" + n.name + "'";
        return false;
      }
      return true;
    default: break;
  }
  int64_t a = 0, b = 0;
  if (!eval_node(e, n.left, ctx, a, error)) return false;
  // Unary nodes have right == -1, and b then stays 0.
  if (n.right >= 0 && !eval_node(e, n.right, ctx, b, error)) return false;
  // Signed overflow is undefined in C++, while unsigned arithmetic wraps. Calculating on these
  // copies makes INT64_MAX + 1 come out as INT64_MIN.
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (n.op) {
    case O::NEGATE: value = static_cast<int64_t>(0 - ua); return true;
    case O::INVERT: value = static_cast<int64_t>(~ua); return true;
    case O::MUL: value = static_cast<int64_t>(ua * ub); return true;
    case O::DIV:
    case O::MOD:
      if (b == 0) {
        error = "division by zero in expression";
        return false;
      }
      // The true quotient, 2^63, does not fit in int64_t and the division would be undefined, so
      // the wrapped results are given directly.
      if (a == INT64_MIN && b == -1) {
        value = n.op == O::DIV ? INT64_MIN : 0;
        return true;
      }
      value = n.op == O::DIV ? a / b : a % b;
      return true;
    case O::ADD: value = static_cast<int64_t>(ua + ub); return true;
    case O::SUB: value = static_cast<int64_t>(ua - ub); return true;
    // C++ leaves shift counts below 0 or above 63 undefined, so they get fixed results: 1 << 64 is
    // 0, and -8 >> 70 is -1, as if the sign bit had filled the value.
    case O::SHL: value = (b < 0 || b > 63) ? 0 : static_cast<int64_t>(ua << b); return true;
    case O::SHR: value = (b < 0 || b > 63) ? (a < 0 ? -1 : 0) : (a >> b); return true;
    case O::AND: value = a & b; return true;
    case O::XOR: value = a ^ b; return true;
    case O::OR: value = a | b; return true;
    default: break;
  }
  error = "malformed expression";
  return false;
}

}  // namespace

bool evaluate(const Expression& e, const EvalContext& ctx, int64_t& value, std::string& error) {
  if (e.root() < 0) {
    error = "missing expression";
    return false;
  }
  return eval_node(e, e.root(), ctx, value, error);
}

}  // namespace orva::asm_tool
