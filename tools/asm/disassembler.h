// The disassembler: a program image in, assembler source out. The source
// assembles back to exactly the image's bytes: code is found by following
// control flow from the EntryVector, and every byte that is not a canonically
// encoded instruction on such a path is written as data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orva::asm_tool {

struct DisassemblyResult {
  bool ok = false;
  std::string source;
  std::string error;                  // when !ok
  std::vector<std::string> warnings;  // e.g. bytes after the image that the source leaves out
};

DisassemblyResult disassemble(std::span<const uint8_t> file);

}  // namespace orva::asm_tool
