// The header, the fixed places and the EntryVector of an assembled image, and
// how the test helper loads it into a machine.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "assemble_helpers.h"
#include "support/assembled_program.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// Checks where the assembler puts things in an image and what the test loader makes of them. The
// tests assemble tiny programs through this helper and read header fields, stack presets, event
// entries and code back at fixed offsets, with code starting at 0xC0. The last test goes on to the
// machine, checking its memory, area bounds and stack registers.
asm_tool::AssemblyResult assemble_ok(const std::string& source) {
  asm_tool::AssemblyResult r = asm_tool::assemble(source, "layout.zbs");
  // EXPECT is used because GoogleTest's ASSERT macros need a function that returns void; after a
  // failure the caller still gets the result.
  EXPECT_TRUE(r.ok) << r.diagnostics_text();
  return r;
}

TEST(ImageLayout, HeaderWithoutDirectivesHasTheDefaults) {
  const std::vector<uint8_t> image = assemble_ok("halt\n").image;
  // The body starts at 0xC0 and halt takes 2 bytes.
  ASSERT_EQ(image.size(), 0xC2u);
  EXPECT_EQ(std::memcmp(image.data(), "ZUBO", 4), 0);
  EXPECT_EQ(read_le(image, 4, 2), 0x0042u);
  EXPECT_EQ(image[6], 5);
  EXPECT_EQ(image[7], 0);
  EXPECT_EQ(read_le(image, 8, 4), image.size());
  EXPECT_EQ(read_le(image, 12, 4), 0x10000u);
  EXPECT_EQ(read_le(image, 16, 4), 0x10000u);
  for (size_t a = 0x14; a < 0xC0; ++a) EXPECT_EQ(image[a], 0) << "fixed place byte " << a;
}

TEST(ImageLayout, HeaderDirectivesAndStackPresets) {
  const std::vector<uint8_t> image = assemble_ok(
                                         ".version 4, 9\n.zero_area 0x20\n.stack_area 0\n.float_stack 1.0, 0x12345678\n"
                                         ".double_stack -2.0\nhalt\n.space 6\n")
                                         .image;
  ASSERT_EQ(image.size(), 0xC8u);
  EXPECT_EQ(image[6], 4);
  EXPECT_EQ(image[7], 9);
  EXPECT_EQ(read_le(image, 8, 4), 0xC8u);
  EXPECT_EQ(read_le(image, 12, 4), 0x20u);
  EXPECT_EQ(read_le(image, 16, 4), 0u);
  // The preset 1.0 is stored as float bits, while the integer 0x12345678 goes in unchanged as a
  // raw pattern.
  EXPECT_EQ(read_le(image, 0x14, 4), std::bit_cast<uint32_t>(1.0f));  // s0
  EXPECT_EQ(read_le(image, 0x18, 4), 0x12345678u);                    // s1
  EXPECT_EQ(read_le(image, 0x80, 8), std::bit_cast<uint64_t>(-2.0));  // d0
}

TEST(ImageLayout, EntriesFillTheWordAtTheEventCode) {
  const asm_tool::AssemblyResult r = assemble_ok(
      ".entry EV_INIT, on_init\n.entry EV_QUIT, on_quit\n.entry 0x34, 0x12345678\n"
      "on_init: halt\non_quit: quit\n");
  EXPECT_EQ(read_le(r.image, 72, 4), 0xC0u);
  EXPECT_EQ(read_le(r.image, 124, 4), 0xC2u);
  EXPECT_EQ(read_le(r.image, 0x34, 4), 0x12345678u);
  // An event code is itself the byte offset of its entry, so the loop steps by 4. It starts past
  // the entry set at 0x34 (52), stops before EV_QUIT (124) and skips EV_INIT (72).
  for (uint32_t code = 56; code < 124; code += 4) {
    if (code != 72) {
      EXPECT_EQ(read_le(r.image, code, 4), 0u) << "entry " << code;
    }
  }
  EXPECT_EQ(r.symbols.at("on_quit"), 0xC2u);
}

TEST(ImageLayout, OrgPlacesCodeAndImageEndsAtTheLastByte) {
  const asm_tool::AssemblyResult r = assemble_ok(".org 0x200\nhere: halt\n");
  EXPECT_EQ(r.symbols.at("here"), 0x200u);
  EXPECT_EQ(r.image.size(), 0x202u);
  EXPECT_EQ(read_le(r.image, 0x200, 2), 0xFE03u);
}

TEST(ImageLayout, LoadProgramPutsTheImageIntoTheMachine) {
  Machine m;
  const AssembledProgram p = load_program(m, ".entry EV_INIT, start\nstart: halt\ndata: .dword 0xCAFEF00D\n");
  // Data follows the 2-byte halt directly, without alignment.
  EXPECT_EQ(p.at("data"), 0xC2u);
  EXPECT_EQ(m.memory.load<uint32_t>(EV_INIT), 0xC0u);
  EXPECT_EQ(m.memory.load<uint32_t>(p.at("data")), 0xCAFEF00Du);
  // Default areas: the stack base lies 0x10000 bytes of zero area past the image.
  EXPECT_EQ(m.image.stack_base, p.image.size() + 0x10000u);
  // The image is 0xC6 bytes long, so the stack base is 0x100C6 and the total 0x200C6.
  EXPECT_EQ(m.image.total_size, m.image.stack_base + 0x10000u);
  // An empty stack has both registers at its base.
  EXPECT_EQ(m.regs.d(reg::FP), m.image.stack_base);
  EXPECT_EQ(m.regs.d(reg::SP), m.image.stack_base);
}

}  // namespace
}  // namespace orva::test
