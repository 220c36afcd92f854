/*
 * Turns assembler source into a program image by running the same parsed statements through
 * repeated passes. The source is parsed once; a fresh AssemblyPass then runs over it each time and
 * sees the symbol values of the pass before, which is how forward references get their values.
 * Once two passes in a row give equal symbols, the last one supplies the diagnostics, symbols, map
 * and, if there are no errors, the image bytes.
 */
#include "asm/assembler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "asm/assembly_pass.h"
#include "asm/directives.h"
#include "asm/instruction_assembly.h"
#include "asm/predefined_symbols.h"
#include "asm/source_statement.h"
#include "vm/instruction_table.h"

namespace orva::asm_tool {
namespace {

// Passes until no symbol changes its value; layouts that keep changing (a
// label whose address depends on its own value) are reported.
constexpr int MAX_PASSES = 16;

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void run_pass(AssemblyPass& pass, const std::vector<Statement>& statements) {
  for (const Statement& s : statements) {
    pass.begin_statement(s.line, s.file);
    const uint32_t start = pass.image.location();
    // Labels are bound before the statement runs, so a label on an '.align' line names the address
    // before the padding.
    for (const std::string& label : s.labels) {
      pass.define(label, start);
      pass.map.labels.push_back({start, label});
    }
    switch (s.kind) {
      case Statement::Kind::EMPTY: break;
      case Statement::Kind::CONSTANT: {
        int64_t v = 0;
        if (pass.evaluate(s.operands.data(), s.operands.data() + s.operands.size(), v)) pass.define(s.name, v);
        break;
      }
      case Statement::Kind::DIRECTIVE: {
        // The parsed statements are shared by all passes, so the lower-case name goes into a copy.
        Statement d = s;
        d.name = lower(d.name);
        run_directive(pass, d);
        break;
      }
      case Statement::Kind::INSTRUCTION: assemble_instruction(pass, s); break;
    }
    if (pass.image.location() > start)
      pass.map.lines.push_back({start, pass.image.location() - start, s.line, pass.file()});
  }
  // Checked after the loop because '.version' may come later in the source than the instructions
  // it affects.
  if (!version_has_call_modes(pass.image.version_major)) {
    for (const auto& [line, mnemonic] : pass.call_mode_uses) {
      pass.begin_statement(line, std::string());
      pass.error("'" + mnemonic + "' needs .version 3 or later (older images execute it as a call)");
    }
  }
}

}  // namespace

// EntryVector words that neither an `.entry` nor a `.default_entry` gives
// start their events at address 0, in the image's header.
std::optional<Diagnostic> entries_left_out(const ImageBuilder& image, const std::string& file_name) {
  if (image.default_entry) return std::nullopt;
  std::string names;
  for (size_t i = 0; i < image.entry_given.size(); ++i) {
    if (image.entry_given[i]) continue;
    // Slot i stands for the event code at its own address: slot 2 is 0x34 + 8 = 0x3C. Slots
    // without an event name are not mentioned in the warning.
    const int64_t code = static_cast<int64_t>(ENTRY_VECTOR_ADDRESS + 4 * i);
    const std::string name = event_code_name(code);
    if (!name.empty()) names += (names.empty() ? "" : ", ") + name;
  }
  if (names.empty()) return std::nullopt;
  return Diagnostic{file_name, 0,
                    "no '.entry' and no '.default_entry' for " + names +
                        ": these events start at address 0 (give them an entry that halts, or a '.default_entry')",
                    true};
}

std::string AssemblyResult::diagnostics_text() const {
  std::string text;
  for (const Diagnostic& d : warnings) text += d.text() + "\n";
  for (const Diagnostic& d : diagnostics) text += d.text() + "\n";
  return text;
}

AssemblyResult assemble(std::string_view source, const std::string& file_name) {
  AssemblyResult result;
  Diagnostics syntax_errors;
  const std::vector<Statement> statements = parse_statements(source, file_name, syntax_errors);

  std::map<std::string, int64_t> previous;
  for (int n = 1;; ++n) {
    AssemblyPass pass(file_name, previous);
    run_pass(pass, statements);
    // With 'X = end' ahead of the label 'end', pass 1 cannot define X, pass 2 defines it and so
    // differs from pass 1, and pass 3 repeats pass 2 and settles.
    const bool settled = n > 1 && pass.symbols == previous;
    if (settled || n == MAX_PASSES) {
      result.diagnostics = syntax_errors;
      result.diagnostics.insert(result.diagnostics.end(), pass.diagnostics.begin(), pass.diagnostics.end());
      if (!settled) result.diagnostics.push_back({file_name, 0, "label addresses do not settle"});
      // In source order: by file (in the order the files are first met),
      // then by line.
      std::map<std::string, size_t> file_rank;
      // emplace keeps an existing rank, so files met in the order a, b, a get a = 0 and b = 1.
      for (const Statement& s : statements) file_rank.emplace(s.file, file_rank.size());
      for (const Diagnostic& d : result.diagnostics) file_rank.emplace(d.file, file_rank.size());
      std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                       [&](const Diagnostic& a, const Diagnostic& b) {
                         const size_t ra = file_rank[a.file], rb = file_rank[b.file];
                         return ra != rb ? ra < rb : a.line < b.line;
                       });
      // Values are kept as 64 bits during the passes and cut here, so -1 becomes 0xFFFFFFFF.
      for (const auto& [name, value] : pass.symbols) result.symbols[name] = static_cast<uint32_t>(value);
      result.map = std::move(pass.map);
      result.ok = result.diagnostics.empty();
      if (auto w = entries_left_out(pass.image, file_name)) result.warnings.push_back(*w);
      if (result.ok) result.image = pass.image.finish();
      return result;
    }
    previous = std::move(pass.symbols);
  }
}

}  // namespace orva::asm_tool
