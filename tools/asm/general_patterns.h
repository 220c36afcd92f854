// Written forms of the general two-operand family (opcodes 86 and 87).
//
// Modes 0..14 use the operation and width as the mnemonic (mov add sub cmp
// test and or xor, with .b .w .d .q) and put memory operands in brackets:
//   0 op r, [r]            5 op [r], r           10 op [a], imm
//   1 op r, [r + d]        6 op [r], imm         11 op [d + r + d], r
//   2 op r, [a]            7 op [r + d], r       12 op [d + r + d], imm
//   3 op r, [d + r + d]    8 op [r + d], imm     13 op [r + r], r
//   4 op r, [r + r]        9 op [a], r           14 op [r + r], imm
// Mode 15 computes an address: with width field 0 `lea r, [...]` stores it in
// a 32-bit register, with width field 1 `pusha [...]` pushes it on the data
// stack; the operation field picks the address form [r], [r + d], [a],
// [d + r + d], [r + r].
#pragma once

#include <vector>

#include "asm/instruction_pattern.h"

namespace orva::asm_tool {

// Appends the patterns of every defined opcode word of the family.
void add_general_patterns(std::vector<Pattern>& out);

}  // namespace orva::asm_tool
