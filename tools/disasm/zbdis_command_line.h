// The command line of zbdis.
#pragma once

#include <string>

#include "command_line/option_table.h"

namespace orva::asm_tool {

struct ZbdisArguments {
  std::string image_path;
  std::string output_path;  // empty: standard output
  std::string map_path;     // empty: IMAGE.map when it is there
};

// zbdis's options; they store into `out`.
ProgramDescription zbdis_program(ZbdisArguments& out);

}  // namespace orva::asm_tool
