/*
 * Breaks assembler source into statements, carrying out includes and macros on the way so that the
 * result is one flat list. Each line is first tested as part of a macro definition, then
 * tokenized, stripped of its labels and sorted by kind. Includes and macro uses call parse_into
 * again on the new text, one level deeper, with the same ParseState, so label scope and macros
 * carry across files and uses. Faults go to the diagnostics, and parsing goes on with the next
 * line.
 */
#include "asm/source_statement.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "asm/lexer.h"

namespace orva::asm_tool {

namespace {

// A local label (".loop") belongs to the last label before it whose name does
// not start with '.': it is that label's name followed by its own
// ("draw.loop"), in definitions and in operands alike.
bool is_local(const Token& t) { return t.kind == TokenKind::IDENT && t.text.size() > 1 && t.text[0] == '.'; }

constexpr int MAX_INCLUDE_DEPTH = 16;

// A macro: `.macro NAME a, b` ... `.endm`. In its lines `\a` stands for the
// argument given for a, and `\@` for a number of its own in each use (for
// local labels: `.skip\@`).
struct Macro {
  std::vector<std::string> params;
  std::vector<std::string> lines;
};

// One instance serves a whole parse_statements call. A macro defined in an included file can
// therefore be used after the include, and a label there becomes the scope for local labels that
// follow.
struct ParseState {
  std::string scope;  // the last label that is not local
  std::map<std::string, Macro> macros;
  // Counts macro uses across the whole parse, nested ones too, so that no two uses get the same
  // number for `\@`.
  int uses = 0;
};

void parse_into(std::string_view source, const std::string& file, Diagnostics& diagnostics, std::vector<Statement>& out,
                ParseState& state, int depth);

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// `word` must be given in lower case, as only the line is lowered. ".ENDM ; done" matches ".endm",
// but ".endmacro" does not because a letter follows.
bool starts_with_word(std::string_view line, std::string_view word) {
  line = trimmed(line);
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != word[i]) return false;
  return line.size() == word.size() || !std::isalnum(static_cast<unsigned char>(line[word.size()]));
}

// The arguments of a macro use: the text after its name, split at the commas
// outside quotes, brackets and parentheses, up to a comment.
std::vector<std::string> macro_arguments(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      current += c;
      // An escaped character is copied together with its backslash, so `\"` does not end the
      // string.
      if (c == '\\' && i + 1 < text.size())
        current += text[++i];
      else if (c == quote)
        quote = 0;
      continue;
    }
    if (c == ';') break;
    if (c == '"' || c == '\'') quote = c;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      args.emplace_back(trimmed(current));
      current.clear();
      continue;
    }
    current += c;
  }
  while (!current.empty() && (current.back() == ' ' || current.back() == '\t')) current.pop_back();
  // Text with nothing in it gives no arguments, but after a comma the last one counts even when
  // empty: "a," gives "a" and "".
  if (!trimmed(current).empty() || !args.empty()) args.emplace_back(trimmed(current));
  return args;
}

// The lines of a use of `m` with its arguments put in.
std::string expand(const Macro& m, const std::vector<std::string>& args, int use) {
  std::string out;
  for (const std::string& line : m.lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        out += line[i];
        continue;
      }
      if (line[i + 1] == '@') {
        out += std::to_string(use);
        ++i;
        continue;
      }
      // The longest parameter name that fits wins: with parameters a and ab, `\ab` is the argument
      // for ab, not the one for a followed by "b".
      size_t best = 0, length = 0;
      for (size_t k = 0; k < m.params.size(); ++k) {
        const std::string& p = m.params[k];
        if (p.size() > length && line.compare(i + 1, p.size(), p) == 0) best = k, length = p.size();
      }
      // A backslash that starts no parameter name is kept, which leaves escapes such as `\n` in
      // strings intact unless a parameter name matches there.
      if (length == 0) {
        out += line[i];
        continue;
      }
      // A parameter without an argument becomes empty text; it is not reported here.
      out += best < args.size() ? args[best] : std::string();
      i += length;
    }
    out += '\n';
  }
  return out;
}

// The statements of an included file, named relative to the including one.
void include_file(const std::string& name, const std::string& from, int line, Diagnostics& diagnostics,
                  std::vector<Statement>& out, ParseState& state, int depth) {
  // From "game/main.zbs", the name "lib.zbs" gives "game/lib.zbs". A name starting with '/' is
  // used as it stands.
  const size_t slash = from.find_last_of('/');
  const std::string path =
      name.empty() || name[0] == '/' || slash == std::string::npos ? name : from.substr(0, slash + 1) + name;
  // Macro uses raise the same depth, so includes and macros nested in each other share one limit.
  // This is what ends a file that includes itself.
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
  parse_into(text, path, diagnostics, out, state, depth + 1);
}

}  // namespace

std::vector<Statement> parse_statements(std::string_view source, const std::string& file, Diagnostics& diagnostics) {
  std::vector<Statement> out;
  ParseState state;
  parse_into(source, file, diagnostics, out, state, 0);
  return out;
}

namespace {

void parse_into(std::string_view source, const std::string& file, Diagnostics& diagnostics, std::vector<Statement>& out,
                ParseState& state, int depth) {
  std::string& scope = state.scope;
  int line_number = 0;
  size_t pos = 0;
  Macro* defining = nullptr;  // the macro whose lines are being collected
  int defined_on = 0;
  // The test is <= so that empty text and the end after a last newline count as one empty line. On
  // the last line `pos` moves past the size, so a `continue` there ends the loop as well.
  while (pos <= source.size()) {
    size_t eol = source.find('\n', pos);
    if (eol == std::string_view::npos) eol = source.size();
    std::string_view line = source.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = eol + 1;
    ++line_number;

    // Lines of a macro are stored as raw text, without tokenizing, so a fault in them shows only
    // when the macro is used.
    if (defining) {
      if (starts_with_word(line, ".endm"))
        defining = nullptr;
      else
        defining->lines.emplace_back(line);
      if (eol == source.size()) break;
      continue;
    }
    if (starts_with_word(line, ".macro")) {
      const std::vector<std::string> words = macro_arguments(trimmed(line).substr(6));
      std::string name = words.empty() ? std::string() : words[0];
      std::vector<std::string> params;
      // Only a space parts the name from the first parameter, so `NAME a, b` arrives as "NAME a"
      // and "b" and the first piece is split again here.
      if (const size_t space = name.find_first_of(" \t"); space != std::string::npos) {
        params.emplace_back(trimmed(std::string_view(name).substr(space)));
        name = name.substr(0, space);
      }
      for (size_t k = 1; k < words.size(); ++k) params.push_back(words[k]);
      if (name.empty() || state.macros.count(name)) {
        diagnostics.push_back(
            {file, line_number, name.empty() ? "'.macro' needs a name" : "macro '" + name + "' is defined twice"});
      }
      // A faulty definition is still collected, or its lines would be parsed as ordinary
      // statements. A second definition replaces the first. The pointer stays valid because map
      // entries do not move.
      defining = &state.macros[name.empty() ? std::string(" ") : name];
      *defining = Macro{params, {}};
      defined_on = line_number;
      if (eol == source.size()) break;
      continue;
    }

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
    // A line may carry several labels. After "draw:", the label ".loop:" is recorded as
    // "draw.loop" and the scope stays "draw".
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
      // Done after the labels of the line, so in `next: jmp .loop` the operand becomes
      // "next.loop".
      if (!scope.empty()) {
        for (Token& t : s.operands)
          if (is_local(t)) t.text = scope + t.text;
      }
    }
    if (s.kind == Statement::Kind::INSTRUCTION && state.macros.count(s.name)) {
      if (depth >= MAX_INCLUDE_DEPTH) {
        diagnostics.push_back({file, line_number, "macro '" + s.name + "' used more than 16 deep"});
        continue;
      }
      const std::string_view rest = line.substr(line.find(s.name) + s.name.size());
      // The arguments are taken from the raw line and not from the tokens, because expand puts in
      // text with its quotes and escapes as written.
      const std::string text = expand(state.macros[s.name], macro_arguments(rest), ++state.uses);
      // Labels before a macro use become a statement of their own ahead of the body, so they mark
      // the place where the use begins.
      if (!s.labels.empty()) out.push_back({s.line, s.file, s.labels, Statement::Kind::EMPTY, {}, {}});
      // The lines of the use are the line of the use, in messages and the map.
      std::vector<Statement> used;
      // Separate lists let the line numbers be changed for this use alone. With nested uses each
      // level adds its prefix, the outermost macro first in the message.
      Diagnostics faults;
      parse_into(text, file, faults, used, state, depth + 1);
      for (Statement& u : used) u.line = line_number, u.file = file;
      for (Diagnostic& d : faults) d.line = line_number, d.message = "in macro '" + s.name + "': " + d.message;
      out.insert(out.end(), used.begin(), used.end());
      diagnostics.insert(diagnostics.end(), faults.begin(), faults.end());
      if (eol == source.size()) break;
      continue;
    }
    const bool include = s.kind == Statement::Kind::DIRECTIVE && (s.name == ".include" || s.name == ".INCLUDE");
    if (include && (s.operands.size() != 1 || s.operands[0].kind != TokenKind::STRING)) {
      diagnostics.push_back({file, line_number, "'.include' needs one file name in quotes"});
      continue;
    }
    if (include) {
      const std::string name = s.operands[0].text;
      // Labels on the include line go out as an empty statement before the statements of the file,
      // so they mark its start.
      s.kind = Statement::Kind::EMPTY;
      s.operands.clear();
      if (!s.labels.empty()) out.push_back(s);
      include_file(name, file, line_number, diagnostics, out, state, depth);
    } else if (s.kind != Statement::Kind::EMPTY || !s.labels.empty()) {
      out.push_back(std::move(s));
    }
    if (eol == source.size()) break;
  }
  // `defining` is local to one text, so a macro has to end in the file where it began. The message
  // points at its `.macro` line.
  if (defining) diagnostics.push_back({file, defined_on, "'.macro' without its '.endm'"});
}

}  // namespace

// The pairs are half-open ranges that point into `tokens`, which must outlive them unchanged.
// `r10, [r20, 4]` gives two; a trailing comma gives a last range that is empty; no tokens give no
// ranges.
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
