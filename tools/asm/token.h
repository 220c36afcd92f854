// Tokens of one source line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orva::asm_tool {

enum class TokenKind : uint8_t {
  IDENT,   // names, mnemonics, directives (".byte"), registers
  NUMBER,  // integer or float literal; `text` keeps the spelling
  CHAR,    // 'x' (value in `number`)
  STRING,  // "..." with escapes resolved into `text`
  PUNCT,   // , [ ] ( ) + - * / % & | ^ ~ << >> : = $
};

struct Token {
  TokenKind kind = TokenKind::PUNCT;
  std::string text;
  uint64_t number = 0;
  bool is_float = false;  // NUMBER with a fraction or an exponent

  bool is(const char* punct) const { return kind == TokenKind::PUNCT && text == punct; }
};

using Tokens = std::vector<Token>;

}  // namespace orva::asm_tool
