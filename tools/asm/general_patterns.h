// Written forms of the general two-operand family (opcodes 86 and 87), built
// from the mode table in vm/general_form.h.
//
// Modes 0..14 use the operation and width as the mnemonic (mov add sub cmp
// test and or xor, with .b .w .d .q) and each mode's written form. Mode 15
// computes an address: with width field 0 `lea r, [...]` stores it in a
// 32-bit register (the forms of modes 0..4), with width field 1 `pusha [...]`
// pushes it on the data stack (the address forms A0..A4).
#pragma once

#include <string>
#include <vector>

#include "asm/instruction_pattern.h"

namespace orva::asm_tool {

// Appends the patterns of every defined opcode word of the family; a written
// form that does not fit its operands is reported in `problems`.
void add_general_patterns(std::vector<Pattern>& out, std::vector<std::string>& problems);

}  // namespace orva::asm_tool
