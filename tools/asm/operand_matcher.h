// Matches the operand tokens of a source line against a pattern's template.
// Literal names match without regard to case; `%r` takes one register token;
// `%i`, `%a` and `%t` take the shortest run of tokens that forms a whole
// expression (and lets the rest of the template match). A literal '+' before
// an expression also accepts '-', which negates the expression: "[r10 - 4]"
// is "[r10 + -4]".
#pragma once

#include <cstdint>
#include <vector>

#include "asm/expression.h"
#include "asm/instruction_pattern.h"

namespace orva::asm_tool {

struct SlotValue {
  uint32_t register_offset = 0;  // REGISTER slots
  Expression expression;         // other slots
};

bool match_operands(const Pattern& pattern, const Token* begin, const Token* end, std::vector<SlotValue>& out);

}  // namespace orva::asm_tool
