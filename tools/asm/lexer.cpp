#include "asm/lexer.h"

#include <cctype>
#include <utility>

namespace orva::asm_tool {
namespace {

// A dot counts as a letter, so a directive such as .org is one identifier.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one character of a quoted literal at line[i], resolving escapes.
bool read_quoted_char(std::string_view line, size_t& i, unsigned char& out, std::string& error) {
  if (i >= line.size()) {
    error = "unterminated literal";
    return false;
  }
  // The index moves past the backslash and the character after it together, so an escaped quote
  // never ends the literal.
  char c = line[i++];
  if (c != '\\') {
    out = static_cast<unsigned char>(c);
    return true;
  }
  if (i >= line.size()) {
    error = "unterminated literal";
    return false;
  }
  c = line[i++];
  switch (c) {
    case 'n': out = '\n'; return true;
    case 't': out = '\t'; return true;
    case 'r': out = '\r'; return true;
    case '0': out = 0; return true;
    case '\\': out = '\\'; return true;
    case '\'': out = '\''; return true;
    case '"': out = '"'; return true;
    // Takes one or two hexadecimal digits. In "\x414" the escape yields 0x41, and the second 4 is
    // an ordinary character.
    case 'x': {
      int value = 0, digits = 0;
      while (digits < 2 && i < line.size() && hex_value(line[i]) >= 0) {
        value = value * 16 + hex_value(line[i++]);
        ++digits;
      }
      if (digits == 0) {
        error = "\\x needs hexadecimal digits";
        return false;
      }
      out = static_cast<unsigned char>(value);
      return true;
    }
    default: error = std::string("unknown escape \\") + c; return false;
  }
}

// The caller guarantees that line[i] is a digit. A sign is never part of the start of a number; it
// is a token of its own.
bool read_number(std::string_view line, size_t& i, Token& t, std::string& error) {
  const size_t start = i;
  int base = 10;
  if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'b' || line[i + 1] == 'B') &&
             i + 2 < line.size() && (line[i + 2] == '0' || line[i + 2] == '1')) {
    // The binary prefix counts only when a 0 or 1 follows. Otherwise the text is read as decimal
    // and the letter b is refused as a digit.
    base = 2;
    i += 2;
  }
  const size_t digits_start = i;
  while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
  // A decimal number followed by a fraction or an exponent is a float literal.
  if (base == 10 && i < line.size() && line[i] == '.') {
    ++i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  }
  // The loop over digits also takes letters, so 1e-5 stops at the sign, which is added here along
  // with the digits after it. The test for base 10 keeps 0x1E-5 a subtraction.
  if (base == 10 && i < line.size() && (line[i] == '+' || line[i] == '-') && i > start &&
      (line[i - 1] == 'e' || line[i - 1] == 'E')) {
    ++i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  }
  t.kind = TokenKind::NUMBER;
  t.text = std::string(line.substr(start, i - start));
  const std::string_view digits = line.substr(digits_start, i - digits_start);
  // A float token carries only its text; t.number is not set for it.
  if (base == 10 && digits.find_first_of(".eE") != std::string_view::npos) {
    t.is_float = true;
    return true;
  }
  if (digits.empty()) {
    error = "malformed number '" + t.text + "'";
    return false;
  }
  uint64_t value = 0;
  for (char c : digits) {
    // Underscores separate digits and have no value, so 1_000 is 1000.
    if (c == '_') continue;
    const int d = hex_value(c);
    if (d < 0 || d >= base) {
      error = "malformed number '" + t.text + "'";
      return false;
    }
    // Tests before multiplying, because unsigned overflow would wrap unnoticed. In base 16,
    // sixteen F digits still pass, and one more digit is refused.
    if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
      error = "number too large '" + t.text + "'";
      return false;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  t.number = value;
  return true;
}

}  // namespace

bool tokenize_line(std::string_view line, Tokens& out, std::string& error) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A semicolon inside quotes does not get here, since the quoted literals below are consumed
    // whole.
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    Token t;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!read_number(line, i, t, error)) return false;
    } else if (is_name_start(c)) {
      const size_t start = i;
      while (i < line.size() && is_name_char(line[i])) ++i;
      t.kind = TokenKind::IDENT;
      t.text = std::string(line.substr(start, i - start));
    } else if (c == '\'') {
      ++i;
      unsigned char value = 0;
      if (!read_quoted_char(line, i, value, error)) return false;
      // Anything but a closing quote right after the first character is an error, so 'ab' is
      // refused.
      if (i >= line.size() || line[i] != '\'') {
        error = "character literal must hold one character";
        return false;
      }
      ++i;
      t.kind = TokenKind::CHAR;
      t.number = value;
    } else if (c == '"') {
      ++i;
      t.kind = TokenKind::STRING;
      for (;;) {
        if (i >= line.size()) {
          error = "unterminated string";
          return false;
        }
        if (line[i] == '"') {
          ++i;
          break;
        }
        // The character is decoded before it is appended, so a string may hold zero bytes and its
        // length must come from size().
        unsigned char value = 0;
        if (!read_quoted_char(line, i, value, error)) return false;
        t.text.push_back(static_cast<char>(value));
      }
    } else if ((c == '<' || c == '>') && i + 1 < line.size() && line[i + 1] == c) {
      // Shift operators become one token of two characters. A single '<' or '>' is not in the
      // operator list below and is reported as unexpected.
      t.text = std::string(2, c);
      i += 2;
    } else if (std::string_view(",[]()+-*/%&|^~:=$").find(c) != std::string_view::npos) {
      t.text = std::string(1, c);
      ++i;
    } else {
      error = std::string("unexpected character '") + c + "'";
      return false;
    }
    out.push_back(std::move(t));
  }
  return true;
}

}  // namespace orva::asm_tool
