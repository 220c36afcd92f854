// The command line of zbfont.
#pragma once

#include <string>

#include "command_line/option_table.h"

namespace orva::zbfont {

struct ZbfontArguments {
  std::string encoding = "MACINTOSH";
  bool encoding_given = false;
  std::string text = "The quick brown fox jumps over the lazy dog. 0123456789 (Ctrl+Q)";
  bool text_given = false;
};

// zbfont's options; they store into `out`. The operands (the command and its
// files) are zbfont's to read.
ProgramDescription zbfont_program(ZbfontArguments& out);

}  // namespace orva::zbfont
