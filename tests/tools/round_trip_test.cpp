// Assembler and disassembler agree: a program with every written form of the
// instruction set (generated from the table) disassembles to source that
// assembles to the same bytes, and so does any image, however its bytes look.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "asm/assembler.h"
#include "asm/control_flow.h"
#include "asm/disassembler.h"
#include "asm/instruction_printer.h"
#include "asm/operand_codec.h"
#include "asm/pattern_set.h"
#include "assemble_helpers.h"

namespace orva::test {
namespace {

using namespace orva::asm_tool;

// A value for every slot that its field holds and that differs from the
// zeros of unused bytes.
int64_t sample_value(const Slot& s, size_t index) {
  switch (s.placement) {
    case Placement::LOW_BYTE_REG:
    case Placement::BYTE_REG: return static_cast<int64_t>(0x11 + 0x22 * index);
    case Placement::WORD_REG: return index % 2 ? 0x0123 : 0x3C;
    case Placement::LOW_BYTE_IMM: return 0x5A;
    case Placement::IMM8_WORD: return 0xA5;
    case Placement::IMM16: return 0xBEEF;
    case Placement::SIMM16: return -8;
    case Placement::IMM32: return index % 2 ? -12 : 0x12345678;
    case Placement::IMM64: return static_cast<int64_t>(0x8123456789ABCDEFull);
    case Placement::BRANCH: return 0;
  }
  return 0;
}

struct GeneratedProgram {
  std::string source;
  std::vector<const Pattern*> order;  // pattern at label p<k>
};

// One instruction per pattern, each at label p<k>. Jump and branch targets
// name the next instruction, data addresses name `data_area`. Instructions
// after one that does not fall through are reached from a list of
// conditional jumps at the start, so the disassembler finds all of them.
GeneratedProgram generate_program(const std::string& header) {
  GeneratedProgram g;
  std::string body;
  std::vector<size_t> unreached;
  const std::vector<Pattern>& all = PatternSet::instance().all();
  for (size_t k = 0; k < all.size(); ++k) {
    const Pattern& p = all[k];
    std::vector<int64_t> values;
    for (size_t i = 0; i < p.slots.size(); ++i) values.push_back(sample_value(p.slots[i], i));
    const std::string next = "p" + std::to_string(k + 1);
    const LabelLookup labels = [&](int64_t) { return next; };
    std::vector<int64_t> shown = values;
    for (size_t i = 0; i < p.slots.size(); ++i) {
      if (p.slots[i].syntax == SlotSyntax::ADDRESS) shown[i] = -1;
    }
    std::string line = format_instruction(p, shown, [&](int64_t v) { return v == -1 ? "data_area" : labels(v); });
    body += "p" + std::to_string(k) + ":  " + line + "\n";
    g.order.push_back(&p);
    if (!falls_through(p.opcode_word, 5)) unreached.push_back(k + 1);
  }
  body += "p" + std::to_string(all.size()) + ": halt\ndata_area: .dword 0x11223344\n";
  g.source = header + ".entry EV_INIT, start\nstart:\n";
  for (size_t k : unreached) g.source += "    jz p" + std::to_string(k) + "\n";
  g.source += body;
  return g;
}

TEST(RoundTrip, ProgramWithEveryFormIsByteExact) {
  const GeneratedProgram g = generate_program("");
  const AssemblyResult first = assemble(g.source, "every_form.zbs");
  ASSERT_TRUE(first.ok) << first.diagnostics_text();

  // The assembler picked the pattern each line was printed from.
  const PatternSet& set = PatternSet::instance();
  for (size_t k = 0; k < g.order.size(); ++k) {
    const uint32_t at = first.symbols.at("p" + std::to_string(k));
    const uint16_t word = static_cast<uint16_t>(read_le(first.image, at, 2));
    EXPECT_EQ(set.for_opcode_word(word), g.order[k])
        << "line p" << k << ": " << g.order[k]->mnemonic << " " << g.order[k]->syntax;
  }

  const DisassemblyResult dis = disassemble(first.image);
  ASSERT_TRUE(dis.ok) << dis.error;
  // Everything up to the data area was found as code.
  const size_t data_at = dis.source.find("data_");
  EXPECT_EQ(dis.source.find(".word"), std::string::npos) << dis.source;
  EXPECT_GT(dis.source.find(".byte"), data_at);

  const AssemblyResult second = assemble(dis.source, "every_form.dis.zbs");
  ASSERT_TRUE(second.ok) << second.diagnostics_text();
  EXPECT_EQ(second.image, first.image);
}

TEST(RoundTrip, OldImageWritesCallModesAsWords) {
  // Version 2: opcode 251 always calls, so its other low bytes have no form.
  const AssemblyResult first =
      assemble(".version 2, 0\n.entry EV_INIT, s\ns: call s\n.word 0xFB05, 0x10, 0, 0xFB03, 0, 0\nhalt\n");
  ASSERT_TRUE(first.ok) << first.diagnostics_text();
  const DisassemblyResult dis = disassemble(first.image);
  ASSERT_TRUE(dis.ok) << dis.error;
  EXPECT_NE(dis.source.find("call on_init"), std::string::npos) << dis.source;
  EXPECT_NE(dis.source.find(".word 0xFB05, 0x10, 0 "), std::string::npos) << dis.source;
  EXPECT_NE(dis.source.find("halt"), std::string::npos) << dis.source;
  const AssemblyResult second = assemble(dis.source);
  ASSERT_TRUE(second.ok) << second.diagnostics_text() << dis.source;
  EXPECT_EQ(second.image, first.image);
}

// Images of arbitrary bytes: header and stacks of any value, entries that
// point anywhere (into the middle of instructions, past the end), code with
// ignored bits set. The round trip must hold for all of them.
class ArbitraryImage : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ArbitraryImage, RoundTripIsByteExact) {
  std::mt19937 rng(GetParam());
  const uint32_t size = 0xC0 + rng() % 3000;
  std::vector<uint8_t> image(size);
  for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
  std::memcpy(image.data(), "ZUBO", 4);
  image[4] = 0x42;
  image[5] = 0x00;
  image[8] = static_cast<uint8_t>(size);
  image[9] = static_cast<uint8_t>(size >> 8);
  image[10] = image[11] = 0;
  for (uint32_t slot = 0x34; slot < 0x80; slot += 4) {
    const uint32_t target = rng() % 4 == 0 ? static_cast<uint32_t>(rng()) : 0xC0 + rng() % (size - 0xBF);
    for (int i = 0; i < 4; ++i) image[slot + i] = static_cast<uint8_t>(target >> (8 * i));
  }
  const DisassemblyResult dis = disassemble(image);
  ASSERT_TRUE(dis.ok) << dis.error;
  const AssemblyResult again = assemble(dis.source, "arbitrary.zbs");
  ASSERT_TRUE(again.ok) << again.diagnostics_text();
  EXPECT_EQ(again.image, image);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ArbitraryImage, ::testing::Values(1u, 2u, 3u, 42u, 1234u, 99999u, 0xC0FFEEu));

TEST(Disassembler, RefusesWhatCannotBeWrittenAsSource) {
  std::vector<uint8_t> image = assemble("halt\n").image;
  ASSERT_FALSE(image.empty());
  std::vector<uint8_t> not_image = image;
  not_image[4] = 0x43;
  EXPECT_NE(disassemble(not_image).error.find("not a program image"), std::string::npos);
  std::vector<uint8_t> truncated(image.begin(), image.end() - 1);
  EXPECT_NE(disassemble(truncated).error.find("exceeds the file"), std::string::npos);
  std::vector<uint8_t> tiny = image;
  tiny[8] = 0x40;
  tiny[9] = 0;
  EXPECT_NE(disassemble(tiny).error.find("before 0xC0"), std::string::npos);
}

TEST(Disassembler, WarnsAboutBytesAfterTheImage) {
  std::vector<uint8_t> image = assemble("halt\n").image;
  const std::vector<uint8_t> original = image;
  image.push_back(0x55);
  const DisassemblyResult dis = disassemble(image);
  ASSERT_TRUE(dis.ok);
  ASSERT_EQ(dis.warnings.size(), 1u);
  EXPECT_EQ(assemble(dis.source).image, original);
}

TEST(Disassembler, WritesReadableSource) {
  const asm_tool::AssemblyResult first = asm_tool::assemble(
      ".entry EV_INIT, start\n"
      "start: ld.d r10, [counter]\n"
      "       jtab.d r10, table\n"
      "case0: li.d r3c, text\n"
      "       dlog\n"
      "case1: halt\n"
      "counter: .dword 0\n"
      "table: .dword 1, case0, case1\n"
      "text: .asciz \"line\\n\"\n");
  ASSERT_TRUE(first.ok) << first.diagnostics_text();
  const asm_tool::DisassemblyResult dis = asm_tool::disassemble(first.image);
  ASSERT_TRUE(dis.ok) << dis.error;
  for (const char* expected :
       {".version 5, 0", ".entry EV_INIT, on_init", "on_init:", "ld.d r10, [data_", "jtab.d r10, data_", ".dword loc_",
        "    dlog", "    halt", ".asciz \"line\\n\"", "; 0x00C0"}) {
    EXPECT_NE(dis.source.find(expected), std::string::npos) << expected << " in\n" << dis.source;
  }
  // Both cases of the jump table were found as code.
  EXPECT_EQ(dis.source.find(".byte 0x3C"), std::string::npos) << dis.source;
  EXPECT_EQ(asm_tool::assemble(dis.source).image, first.image);
}

}  // namespace
}  // namespace orva::test
