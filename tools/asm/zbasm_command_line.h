// The command line of zbasm.
#pragma once

#include <string>

#include "command_line/option_table.h"

namespace orva::asm_tool {

struct ZbasmArguments {
  std::string source_path;
  std::string output_path;
  std::string listing_path;  // empty: no listing
  std::string map_path;      // empty: IMAGE.map
};

// zbasm's options; they store into `out`.
ProgramDescription zbasm_program(ZbasmArguments& out);

}  // namespace orva::asm_tool
