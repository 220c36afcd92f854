/*
 * Reduces the instruction table's flow entry for an opcode word to yes or no.
 */
#include "asm/control_flow.h"

#include "vm/instruction_table.h"

namespace orva::asm_tool {

bool falls_through(uint16_t opcode_word, uint8_t version_major) {
  return flow_continues(instruction_flow(opcode_word, version_major));
}

}  // namespace orva::asm_tool
