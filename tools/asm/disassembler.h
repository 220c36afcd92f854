// The disassembler: a program image in, assembler source out. The source
// assembles back to exactly the image's bytes: code is found by following
// control flow from the EntryVector, and every byte that is not a canonically
// encoded instruction on such a path is written as data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "asm/source_map.h"

namespace orva::asm_tool {

struct DisassemblyResult {
  bool ok = false;
  std::string source;
  std::string error;                  // when !ok
  std::vector<std::string> warnings;  // e.g. bytes after the image that the source leaves out
};

// With a source map, the addresses it names keep their labels (where a label
// can stand: not inside an instruction, within the image).
DisassemblyResult disassemble(std::span<const uint8_t> file, const SourceMap* map = nullptr);

// One instruction: its length in bytes and its source text ("li.w r8e, 0"),
// or ".word ..." for a word without a written form. `bytes` starts at the
// instruction, which is at VM address `address`; `version_major` is the
// image's (older images call differently).
struct InstructionText {
  uint32_t length = 2;
  std::string text;
  bool is_call = false;  // a call that returns to the next instruction
};
InstructionText disassemble_instruction(std::span<const uint8_t> bytes, uint32_t address, uint8_t version_major);

}  // namespace orva::asm_tool
