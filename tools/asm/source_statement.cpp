/*
 * Cuts source text into lines and turns the tokens of each line into at most one statement. A bad
 * line adds a diagnostic and is skipped, and parsing goes on, so one run can report errors on
 * several lines. split_operands returns pointers into the token list it is given, which must stay
 * alive and unchanged while they are used.
 */
#include "asm/source_statement.h"

#include "asm/lexer.h"

namespace orva::asm_tool {

std::vector<Statement> parse_statements(std::string_view source, const std::string& file, Diagnostics& diagnostics) {
  std::vector<Statement> out;
  int line_number = 0;
  size_t pos = 0;
  while (pos <= source.size()) {
    size_t eol = source.find('\n', pos);
    if (eol == std::string_view::npos) eol = source.size();
    std::string_view line = source.substr(pos, eol - pos);
    // Accepts lines that end in CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = eol + 1;
    ++line_number;

    Tokens tokens;
    std::string error;
    if (!tokenize_line(line, tokens, error)) {
      diagnostics.push_back({file, line_number, error});
      continue;
    }
    Statement s;
    s.line = line_number;
    size_t i = 0;
    // Takes label pairs for as long as they follow each other, so "a: b: nop" has two labels.
    while (i + 1 < tokens.size() && tokens[i].kind == TokenKind::IDENT && tokens[i + 1].is(":")) {
      s.labels.push_back(tokens[i].text);
      i += 2;
    }
    if (i < tokens.size()) {
      const Token& head = tokens[i];
      if (head.kind != TokenKind::IDENT) {
        diagnostics.push_back({file, line_number, "expected a label, directive or mnemonic"});
        continue;
      }
      s.name = head.text;
      // Tested before the leading dot, so a dotted name followed by '=' is a constant and not a
      // directive.
      if (i + 1 < tokens.size() && tokens[i + 1].is("=")) {
        s.kind = Statement::Kind::CONSTANT;
        i += 2;
      } else {
        s.kind = head.text[0] == '.' ? Statement::Kind::DIRECTIVE : Statement::Kind::INSTRUCTION;
        i += 1;
      }
      s.operands.assign(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end());
    }
    // A line with labels alone is kept as EMPTY, or its labels would be lost.
    if (s.kind != Statement::Kind::EMPTY || !s.labels.empty()) out.push_back(std::move(s));
    if (eol == source.size()) break;
  }
  return out;
}

std::vector<std::pair<const Token*, const Token*>> split_operands(const Tokens& tokens) {
  std::vector<std::pair<const Token*, const Token*>> parts;
  if (tokens.empty()) return parts;
  const Token* begin = tokens.data();
  const Token* end = begin + tokens.size();
  int depth = 0;
  const Token* start = begin;
  for (const Token* t = begin; t != end; ++t) {
    if (t->is("(") || t->is("[")) ++depth;
    if (t->is(")") || t->is("]")) --depth;
    // In "(1, 2), 3" the first comma is at depth 1, so the result is two parts.
    if (depth == 0 && t->is(",")) {
      parts.emplace_back(start, t);
      start = t + 1;
    }
  }
  // The last part has no comma behind it. After a trailing comma it is an empty range.
  parts.emplace_back(start, end);
  return parts;
}

}  // namespace orva::asm_tool
