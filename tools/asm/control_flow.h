// What the disassembler needs to know about control flow: whether execution
// can continue with the next instruction.
#pragma once

#include <cstdint>

namespace orva::asm_tool {

// False for instructions after which execution never goes on at the next
// address: jumps, returns, table jumps, HALT and QUIT (the table's flow
// column, read through instruction_flow).
bool falls_through(uint16_t opcode_word, uint8_t version_major);

}  // namespace orva::asm_tool
