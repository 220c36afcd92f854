// The instruction table and the patterns built from it: every row has a sound
// written form, no two forms read alike, and lengths agree with the machine's
// instruction formats.
#include <gtest/gtest.h>

#include <set>

#include "asm/pattern_set.h"
#include "vm/instruction_table.h"

namespace orva::test {
namespace {

using asm_tool::Pattern;
using asm_tool::PatternSet;

TEST(InstructionTable, EveryRowBuildsAPattern) {
  const PatternSet& set = PatternSet::instance();
  for (const std::string& problem : set.build_problems()) ADD_FAILURE() << problem;
  size_t expected = 0;
  for (const InstructionRow& row : INSTRUCTION_ROWS) {
    if (row.form != Form::GENERAL) expected += row.form == Form::S_ADDR ? 5 : 1;
  }
  // Every row, plus 4 widths x 8 operations x 15 modes and 10 address forms of mode 15.
  EXPECT_EQ(set.all().size(), expected + 4 * 8 * 15 + 10);
}

TEST(InstructionTable, NoTwoPatternsShareMnemonicAndSyntax) {
  std::set<std::string> seen;
  for (const Pattern& p : PatternSet::instance().all()) {
    EXPECT_TRUE(seen.insert(p.mnemonic + " " + p.syntax).second) << "'" << p.mnemonic << " " << p.syntax << "'";
  }
}

TEST(InstructionTable, NoOpcodeWordHasTwoRows) {
  std::set<uint16_t> claimed;
  for (const InstructionRow& row : INSTRUCTION_ROWS) {
    if (row.sub < 0) continue;
    const int count = row.form == Form::S_ADDR ? 5 : 1;
    for (int k = 0; k < count; ++k) {
      EXPECT_TRUE(claimed.insert(static_cast<uint16_t>(row.opcode << 8 | (row.sub + k))).second)
          << "opcode " << int(row.opcode) << " sub " << row.sub + k;
    }
  }
}

TEST(InstructionTable, DecodingAPatternsWordGivesThatPatternAndItsLength) {
  const PatternSet& set = PatternSet::instance();
  for (const Pattern& p : set.all()) {
    EXPECT_EQ(set.for_opcode_word(p.opcode_word), &p) << p.mnemonic << " " << p.syntax;
    EXPECT_EQ(instruction_length(p.opcode_word), p.length) << p.mnemonic << " " << p.syntax;
  }
}

struct LengthCase {
  uint16_t word;
  uint32_t length;
};

class InstructionLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(InstructionLength, MatchesTheFormat) {
  EXPECT_EQ(instruction_length(GetParam().word), GetParam().length) << std::hex << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, InstructionLength,
    ::testing::Values(LengthCase{0x0000, 2}, LengthCase{0x02FF, 2},  // no-operations
                      LengthCase{0x0310, 4}, LengthCase{0x3600, 4},  // register forms, bitcount
                      LengthCase{0x5A10, 8}, LengthCase{0x7510, 8},  // displacement loads
                      LengthCase{0x9A10, 6}, LengthCase{0xA110, 4},  // absolute, frame + I16
                      LengthCase{0xBC10, 6}, LengthCase{0xBF10, 4},
                      LengthCase{0xE310, 6},  // li.d, shl.d imm, cmp.d imm
                      LengthCase{0xE800, 2}, LengthCase{0xF9FF, 2}, LengthCase{0xFA24, 2},  // branches, service call
                      LengthCase{0x7B00, 2}, LengthCase{0x7C05, 2},                         // trap, reserved 124
                      LengthCase{0xFB00, 6}, LengthCase{0xFB02, 6}, LengthCase{0xFB03, 8},  // opcode 251 modes
                      LengthCase{0xFB05, 12}, LengthCase{0xFB06, 6}, LengthCase{0xFB07, 6}, LengthCase{0xFB10, 6},
                      LengthCase{0xFE00, 2}, LengthCase{0xFE04, 4},
                      LengthCase{0xFE22, 4},  // 254: reserved, enter, dpush
                      LengthCase{0xFE25, 4}, LengthCase{0xFE26, 8}, LengthCase{0xFE27, 6},  // 254: A0 A1 A2
                      LengthCase{0xFE28, 12}, LengthCase{0xFE29, 4},                        // A3 A4
                      LengthCase{0xFE7E, 6}, LengthCase{0xFEDE, 10}, LengthCase{0xFEF2, 2}, LengthCase{0xFF14, 4},
                      LengthCase{0xFF1E, 8}, LengthCase{0xFF3C, 12},  // 255
                      LengthCase{0xFF3D, 6}, LengthCase{0xFF51, 10}, LengthCase{0xFF4B, 2}, LengthCase{0xFF75, 2},
                      LengthCase{0x5706, 8},    // general: mode 6, width 32
                      LengthCase{0x578A, 14},   // mode 10, width 64
                      LengthCase{0x56AF, 6},    // mode 15, width 16, operation 2: push I32
                      LengthCase{0x563F, 12},   // mode 15, width 8, operation 3
                      LengthCase{0x57CF, 4},    // mode 15, width 64: no effect
                      LengthCase{0x57FC, 20}),  // mode 12, width 64
    [](const ::testing::TestParamInfo<LengthCase>& info) {
      std::string name = "word_";
      for (int shift = 12; shift >= 0; shift -= 4) name += "0123456789ABCDEF"[(info.param.word >> shift) & 15];
      return name;
    });

TEST(InstructionLength, OldImagesAlwaysCallThroughOpcode251) {
  EXPECT_EQ(instruction_length(0xFB05, 2), 6u);
  EXPECT_EQ(instruction_length(0xFB05, 3), 12u);
  EXPECT_EQ(instruction_length(0xFB05, 0x82), 6u);  // bit 7 of the version byte is ignored
}

}  // namespace
}  // namespace orva::test
