// Integer expressions of the assembler: numbers, character literals, symbols,
// `$` (the address of the current statement), parentheses, unary + - ~ and the
// binary operators * / % + - << >> & ^ | with C precedence. Values are 64-bit
// two's complement and wrap; >> is arithmetic; / and % truncate towards zero.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "asm/token.h"

namespace orva::asm_tool {

class Expression {
 public:
  enum class Op : uint8_t { NUMBER, SYMBOL, HERE, NEGATE, INVERT, MUL, DIV, MOD, ADD, SUB, SHL, SHR, AND, XOR, OR };
  struct Node {
    Op op;
    int64_t value = 0;  // NUMBER
    std::string name;   // SYMBOL
    int left = -1, right = -1;
  };

  // Parses tokens [begin, end) as one whole expression.
  static bool parse(const Token* begin, const Token* end, Expression& out, std::string& error);

  bool empty() const { return nodes_.empty(); }
  const std::vector<Node>& nodes() const { return nodes_; }
  int root() const { return root_; }

  // An expression whose value is -(this).
  Expression negated() const;

 private:
  friend class ExpressionParser;
  std::vector<Node> nodes_;
  int root_ = -1;
};

struct EvalContext {
  // Returns false for a symbol with no value (yet).
  std::function<bool(const std::string& name, int64_t& value)> lookup;
  int64_t here = 0;
};

bool evaluate(const Expression& e, const EvalContext& ctx, int64_t& value, std::string& error);

}  // namespace orva::asm_tool
