// Every instruction that does not transfer control must continue exactly one
// table length further on. This is a property over every opcode word, so the
// words are written into memory one at a time rather than assembled. The expected lengths come from the instruction
// table's own view (instruction_table.h); the interpreter decodes from its
// forms independently, so any disagreement in operand layout shows here.
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "vm/exec_forms.h"
#include "vm/instruction_table.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

// Instructions whose next address is a target rather than a length.
bool transfers_control(uint8_t opcode, uint8_t low) {
  if ((opcode >= 127 && opcode <= 132) || (opcode >= 176 && opcode <= 183)) return true;
  if (opcode >= 231 && opcode <= 249) return true;
  if (opcode == 252 || opcode == 253) return true;
  if (opcode == 251) return !(low == 1 || low == 7 || low >= 16);  // modes 1, 7, 16..255 are no-operations
  if (opcode == 254) return low == 2 || low == 3 || (low >= 103 && low <= 107);
  if (opcode == 255) return low == 39 || low == 40 || low == 55 || low == 56;
  return false;
}

class InstructionLengthTest : public VmFixture {
 protected:
  // Executes one instruction with all operand words zero on fresh registers;
  // returns how far it moved the PC.
  uint32_t executed_length(uint16_t word) {
    m.regs = RegisterFile{};
    m.regs.set_d(reg::SP, STACK);
    m.regs.set_d(reg::FP, STACK);
    m.regs.set_d(reg::DSP, DATA_STACK);
    std::memset(vm(CODE), 0, 32);
    *vm(VERSION_MAJOR_ADDRESS) = 5;  // an earlier store through a zero address may have changed it
    m.memory.store<uint16_t>(CODE, word);
    return step() - CODE;
  }
};

TEST_F(InstructionLengthTest, EveryStraightLineInstructionAdvancesByItsTableLength) {
  for (unsigned opcode = 0; opcode < 256; ++opcode) {
    const bool by_low_byte = opcode == 123 || opcode == 124 || opcode == 251 || opcode == 254 ||
                             opcode == 255 || opcode == 86 || opcode == 87;
    for (unsigned low = 0; low < (by_low_byte ? 256u : 1u); ++low) {
      if (transfers_control(static_cast<uint8_t>(opcode), static_cast<uint8_t>(low))) continue;
      const uint16_t word = static_cast<uint16_t>(opcode << 8 | low);
      EXPECT_EQ(executed_length(word), instruction_length(word))
          << "opcode " << opcode << " low " << low;
    }
  }
}

TEST_F(InstructionLengthTest, InterpreterTableViewAgreesWithTheInstructionTable) {
  for (uint32_t word = 0; word < 0x10000; ++word)
    ASSERT_EQ(table_length(static_cast<uint16_t>(word)), instruction_length(static_cast<uint16_t>(word)))
        << "word 0x" << std::hex << word;
}

TEST_F(InstructionLengthTest, NotTakenBranchesAreOneWord) {
  // CW positive and odd: zero, negative, not-positive and even branches fall
  // through, forward (displacement 0x10) and backward (0x110).
  for (const char* source : {"bz $ + 34", "bz $ - 478", "bneg $ + 34", "bneg $ - 478", "ble $ + 34", "ble $ - 478",
                             "beven $ + 34", "beven $ - 478"}) {
    load(source);
    m.cw = 3;
    EXPECT_EQ(step(), CODE + 2) << source;
  }
}

}  // namespace
}  // namespace orva::test
