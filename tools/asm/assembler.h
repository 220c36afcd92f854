// The assembler of program images: source text in, "main.zb" bytes out.
// docs/assembly.md describes the language.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "asm/diagnostic.h"
#include "asm/source_map.h"

namespace orva::asm_tool {

struct AssemblyResult {
  bool ok = false;                          // no diagnostics
  std::vector<uint8_t> image;               // empty unless ok
  std::map<std::string, uint32_t> symbols;  // labels and constants (low 32 bits)
  Diagnostics diagnostics;
  Diagnostics warnings;  // reported whether or not the source assembles
  SourceMap map;         // labels and the bytes of each source line

  // All diagnostics, one per line, warnings included.
  std::string diagnostics_text() const;
};

AssemblyResult assemble(std::string_view source, const std::string& file_name = "<source>");

}  // namespace orva::asm_tool
