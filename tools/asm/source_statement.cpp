#include "asm/source_statement.h"

#include <fstream>
#include <iterator>

#include "asm/lexer.h"

namespace orva::asm_tool {

namespace {

// A local label (".loop") belongs to the last label before it whose name does
// not start with '.': it is that label's name followed by its own
// ("draw.loop"), in definitions and in operands alike.
bool is_local(const Token& t) { return t.kind == TokenKind::IDENT && t.text.size() > 1 && t.text[0] == '.'; }

constexpr int MAX_INCLUDE_DEPTH = 16;

void parse_into(std::string_view source, const std::string& file, Diagnostics& diagnostics, std::vector<Statement>& out,
                std::string& scope, int depth);

// The statements of an included file, named relative to the including one.
void include_file(const std::string& name, const std::string& from, int line, Diagnostics& diagnostics,
                  std::vector<Statement>& out, std::string& scope, int depth) {
  const size_t slash = from.find_last_of('/');
  const std::string path =
      name.empty() || name[0] == '/' || slash == std::string::npos ? name : from.substr(0, slash + 1) + name;
  if (depth >= MAX_INCLUDE_DEPTH) {
    diagnostics.push_back({from, line, "'.include' nested more than 16 deep (does '" + name + "' include itself?)"});
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diagnostics.push_back({from, line, "cannot read '" + path + "' for '.include'"});
    return;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  parse_into(text, path, diagnostics, out, scope, depth + 1);
}

}  // namespace

std::vector<Statement> parse_statements(std::string_view source, const std::string& file, Diagnostics& diagnostics) {
  std::vector<Statement> out;
  std::string scope;
  parse_into(source, file, diagnostics, out, scope, 0);
  return out;
}

namespace {

void parse_into(std::string_view source, const std::string& file, Diagnostics& diagnostics, std::vector<Statement>& out,
                std::string& scope, int depth) {
  int line_number = 0;
  size_t pos = 0;
  while (pos <= source.size()) {
    size_t eol = source.find('\n', pos);
    if (eol == std::string_view::npos) eol = source.size();
    std::string_view line = source.substr(pos, eol - pos);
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
    s.file = file;
    size_t i = 0;
    while (i + 1 < tokens.size() && tokens[i].kind == TokenKind::IDENT && tokens[i + 1].is(":")) {
      if (!is_local(tokens[i])) {
        scope = tokens[i].text;
      } else if (scope.empty()) {
        diagnostics.push_back({file, line_number, "local label '" + tokens[i].text + "' before any other label"});
      } else {
        tokens[i].text = scope + tokens[i].text;
      }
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
      if (i + 1 < tokens.size() && tokens[i + 1].is("=")) {
        s.kind = Statement::Kind::CONSTANT;
        i += 2;
      } else {
        s.kind = head.text[0] == '.' ? Statement::Kind::DIRECTIVE : Statement::Kind::INSTRUCTION;
        i += 1;
      }
      s.operands.assign(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end());
      if (!scope.empty()) {
        for (Token& t : s.operands)
          if (is_local(t)) t.text = scope + t.text;
      }
    }
    const bool include = s.kind == Statement::Kind::DIRECTIVE && (s.name == ".include" || s.name == ".INCLUDE");
    if (include && (s.operands.size() != 1 || s.operands[0].kind != TokenKind::STRING)) {
      diagnostics.push_back({file, line_number, "'.include' needs one file name in quotes"});
      continue;
    }
    if (include) {
      const std::string name = s.operands[0].text;
      s.kind = Statement::Kind::EMPTY;
      s.operands.clear();
      if (!s.labels.empty()) out.push_back(s);
      include_file(name, file, line_number, diagnostics, out, scope, depth);
    } else if (s.kind != Statement::Kind::EMPTY || !s.labels.empty()) {
      out.push_back(std::move(s));
    }
    if (eol == source.size()) break;
  }
}

}  // namespace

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
    if (depth == 0 && t->is(",")) {
      parts.emplace_back(start, t);
      start = t + 1;
    }
  }
  parts.emplace_back(start, end);
  return parts;
}

}  // namespace orva::asm_tool
