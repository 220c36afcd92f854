// The state of one pass over the statements: the image being built, the
// symbols defined so far and the diagnostics. The assembler repeats passes,
// each reading forward references from the one before, until no symbol
// changes; only the diagnostics of that last pass are reported.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "asm/diagnostic.h"
#include "asm/expression.h"
#include "asm/image_builder.h"
#include "asm/source_map.h"

namespace orva::asm_tool {

class AssemblyPass {
 public:
  AssemblyPass(const std::string& file, const std::map<std::string, int64_t>& previous)
      : file_(file), previous_(previous) {}

  ImageBuilder image;
  std::map<std::string, int64_t> symbols;  // labels and constants defined in this pass
  Diagnostics diagnostics;
  SourceMap map;  // the labels and the bytes of each line, in this pass

  // The statement being processed (for messages and for `$`).
  void begin_statement(int line, const std::string& file) {
    line_ = line;
    statement_file_ = file.empty() ? file_ : file;
    statement_address_ = image.location();
  }
  uint32_t statement_address() const { return statement_address_; }

  void error(std::string message) { diagnostics.push_back({statement_file_, line_, std::move(message)}); }

  // Evaluates with the symbols of this pass, then the predefined names, then
  // the previous pass; reports an error and returns false when that fails.
  bool evaluate(const Expression& e, int64_t& value);
  bool evaluate(const Token* begin, const Token* end, int64_t& value);
  // Evaluates without reporting.
  bool try_evaluate(const Expression& e, int64_t& value, std::string& error) const;

  // Defines a label or constant; reports duplicates and reserved names.
  void define(const std::string& name, int64_t value);

  // Lines with opcode 251 in a mode other than call: images below version 3
  // execute those as calls, so the pass reports them once the version is known.
  std::vector<std::pair<int, std::string>> call_mode_uses;
  int line() const { return line_; }
  const std::string& file() const { return statement_file_; }

  // Header directives that may appear only once.
  bool first_use(const std::string& directive) { return once_.insert(directive).second; }

 private:
  const std::string& file_;
  const std::map<std::string, int64_t>& previous_;
  std::set<std::string> once_;
  std::map<std::string, int> defined_on_;  // the line of each symbol's definition
  int line_ = 0;
  std::string statement_file_ = file_;
  uint32_t statement_address_ = 0;
};

}  // namespace orva::asm_tool
