// A message about one line of assembler source.
#pragma once

#include <string>
#include <vector>

namespace orva::asm_tool {

struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;
  bool warning = false;  // the image is still written

  // "file:line: error: message" ("warning:" for a warning; a message about
  // the whole source has no line: "file: warning: message")
  std::string text() const {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + (warning ? ": warning: " : ": error: ") +
           message;
  }
};

using Diagnostics = std::vector<Diagnostic>;

}  // namespace orva::asm_tool
