// A message about one line of assembler source.
#pragma once

#include <string>
#include <vector>

namespace orva::asm_tool {

struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;

  // "file:line: error: message"
  std::string text() const { return file + ":" + std::to_string(line) + ": error: " + message; }
};

using Diagnostics = std::vector<Diagnostic>;

}  // namespace orva::asm_tool
