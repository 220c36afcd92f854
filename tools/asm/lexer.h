// Splits one line of assembler source into tokens. A ';' starts a comment
// that runs to the end of the line.
#pragma once

#include <string>
#include <string_view>

#include "asm/token.h"

namespace orva::asm_tool {

// Returns false and sets `error` for a malformed literal or a stray character.
bool tokenize_line(std::string_view line, Tokens& out, std::string& error);

}  // namespace orva::asm_tool
