// One statement of assembler source: optional labels ("name:"), then a
// constant definition ("name = expression"), a directive (".byte 1, 2") or an
// instruction ("add.d r10, 4"), or nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asm/diagnostic.h"
#include "asm/token.h"

namespace orva::asm_tool {

struct Statement {
  enum class Kind : uint8_t { EMPTY, CONSTANT, DIRECTIVE, INSTRUCTION };
  int line = 0;
  std::string file;  // the file the line is in (an included file's own name)
  std::vector<std::string> labels;
  Kind kind = Kind::EMPTY;
  std::string name;  // constant name, directive (".byte") or mnemonic, as written
  Tokens operands;   // the tokens after the name (after '=' for constants)
};

// Splits source text into statements. Lines that cannot be tokenized are
// reported and left out. `.include "FILE"` is replaced by the statements of
// FILE (found beside the including file), to a depth of 16.
std::vector<Statement> parse_statements(std::string_view source, const std::string& file, Diagnostics& diagnostics);

// Splits operand tokens at the commas outside parentheses and brackets.
std::vector<std::pair<const Token*, const Token*>> split_operands(const Tokens& tokens);

}  // namespace orva::asm_tool
