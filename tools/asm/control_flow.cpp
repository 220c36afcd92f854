#include "asm/control_flow.h"

#include "vm/instruction_table.h"

namespace orva::asm_tool {

bool falls_through(uint16_t opcode_word, uint8_t version_major) {
  const uint8_t opcode = static_cast<uint8_t>(opcode_word >> 8);
  const uint8_t low = static_cast<uint8_t>(opcode_word);
  if (opcode >= 127 && opcode <= 132) return false;  // return and set a register
  if (opcode >= 176 && opcode <= 181) return false;  // table jumps
  switch (opcode) {
    case 231:  // jump
    case 248:  // branch always, forward
    case 249:  // and backward
    case 253:  // return
      return false;
    case 251: return !version_has_call_modes(version_major) || low < 2 || low > 6;  // modes 2..6 jump
    case 254: return low != 2 && low != 3 && low != 107;                            // QUIT, HALT, data-stack return
    case 255: return low != 39 && low != 40 && low != 55 && low != 56;              // 64-bit returns, table jumps
    default: return true;
  }
}

}  // namespace orva::asm_tool
