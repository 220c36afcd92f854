// Every instruction that does not transfer control must continue exactly one
// table length further on. This is a property over every opcode word, so the
// words are written into memory one at a time rather than assembled. The
// expected lengths and which words transfer control come from the instruction
// table (instruction_table.h); the interpreter decodes its operands and steps
// over them on its own, so any disagreement in operand layout shows here.
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "vm/instruction_table.h"
#include "vm_fixture.h"

namespace orva::test {
namespace {

// Instructions whose next address is a target rather than a length.
bool transfers_control(uint8_t opcode, uint8_t low) { return table_flow(opcode, low) != Flow::NEXT; }

// The length of a word found by a plain scan of the rows, without the index
// that instruction_length looks rows up in.
uint32_t scanned_length(uint16_t word) {
  const uint8_t opcode = static_cast<uint8_t>(word >> 8);
  const uint8_t low = static_cast<uint8_t>(word);
  const InstructionRow* found = nullptr;
  uint8_t first = 0;
  if (selects_row_by_low_byte(opcode)) {
    for (const InstructionRow& row : INSTRUCTION_ROWS) {
      if (row.opcode != opcode || row.sub < 0) continue;
      const int span = row.form == Form::S_ADDR ? ADDRESS_FORM_COUNT : 1;
      if (low >= row.sub && low < row.sub + span) {
        found = &row;
        first = static_cast<uint8_t>(row.sub);
      }
    }
  }
  for (const InstructionRow& row : INSTRUCTION_ROWS) {
    if (found) break;
    if (row.sub < 0 && (row.opcode == opcode || (row.form == Form::BRANCH && row.opcode + 1 == opcode))) found = &row;
  }
  if (!found) return opcode == 251 ? 6 : 2;
  if (found->form == Form::GENERAL) return general_length(word);
  if (found->form == Form::S_ADDR) return address_form_length(static_cast<AddressForm>(low - first));
  return form_info(found->form).length;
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
    const bool by_low_byte = selects_row_by_low_byte(static_cast<uint8_t>(opcode)) ||
                             table_form(static_cast<uint8_t>(opcode)) == Form::GENERAL;
    for (unsigned low = 0; low < (by_low_byte ? 256u : 1u); ++low) {
      if (transfers_control(static_cast<uint8_t>(opcode), static_cast<uint8_t>(low))) continue;
      const uint16_t word = static_cast<uint16_t>(opcode << 8 | low);
      EXPECT_EQ(executed_length(word), instruction_length(word)) << "opcode " << opcode << " low " << low;
    }
  }
}

TEST_F(InstructionLengthTest, InterpreterTableViewAgreesWithTheInstructionTable) {
  for (uint32_t word = 0; word < 0x10000; ++word)
    ASSERT_EQ(scanned_length(static_cast<uint16_t>(word)), instruction_length(static_cast<uint16_t>(word)))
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
