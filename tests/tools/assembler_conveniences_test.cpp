// The assembler's conveniences and the messages that say what went wrong and
// by how much: each case is a source and either the bytes it gives from 0xC0
// or the first diagnostic it gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/predefined_symbols.h"
#include "assemble_helpers.h"
#include "shell/key_codes.h"

namespace orva::test {
namespace {

// Each row's source goes through asm_tool::assemble and is judged in one of two ways. Where a
// plainer source is given, both are assembled and must yield equal bytes, so no encodings are
// written out here; otherwise the first diagnostic must match word for word. The tests after the
// table cover what a single source string cannot show: an included file on disk with its source
// map, and the predefined VK_ constants checked against the shell's key table.
struct Case {
  const char* name;
  const char* source;
  // Each row sets just one of this and message; a null here sends the test down the failure path.
  const char* same_bytes_as;  // nullptr: the source does not assemble
  const char* message;        // the first diagnostic, when it does not
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it, a failing row would be printed as the raw bytes of its pointers.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Conveniences : public ::testing::TestWithParam<Case> {};

TEST_P(Conveniences, AssembleOrSayWhy) {
  const Case& c = GetParam();
  const asm_tool::AssemblyResult r = asm_tool::assemble(c.source, "game.zbs");
  if (c.same_bytes_as) {
    ASSERT_TRUE(r.ok) << r.diagnostics_text();
    // body_bytes assembles each source again and drops everything below 0xC0, so differences in
    // the entry words do not count here. A reference source that fails to assemble is reported by
    // body_bytes itself.
    EXPECT_EQ(body_bytes(c.source), body_bytes(c.same_bytes_as));
    return;
  }
  // A fatal check, because front() on an empty list of diagnostics would be undefined.
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.diagnostics.front().text(), c.message);
}

// Branch distances count from the branch's own address. In BranchForwardTooFar the branch at 0xC0
// takes 2 bytes and the space 600, so far is 0xC0 + 602 = 0x31A, and 602 - 512 = 90 too many. In
// the clamp macro, \@ gives each use its own number, so two uses under main make main.ok1 and
// main.ok2 instead of a duplicate label. Row names become gtest test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conveniences,
    ::testing::Values(
        Case{"ExpressionBeforeTheRegister", "ld.d r40, [d + r54]\nst.w r40, [d - 2 + r54]\nd: .dword 0\n",
             "ld.d r40, [r54 + d]\nst.w r40, [r54 + d - 2]\nd: .dword 0\n", nullptr},
        Case{"FrameFormKeepsItsRegister", "ld.d r40, [fp + r54]\n", "ld.d r40, [fp + r54]\n", nullptr},
        Case{"Equ", ".equ SIZE, 3 * 4\nli.d r40, SIZE\n", "li.d r40, 12\n", nullptr},
        Case{"KeyCodesAndColours", "cmp.d r3c, VK_ESCAPE\ncmp.d r3c, VK_A\ncmp.d r3c, VK_F12\nli.d r38, COLOUR_RED\n",
             "cmp.d r3c, 27\ncmp.d r3c, 65\ncmp.d r3c, 123\nli.d r38, 0xFF\n", nullptr},
        Case{"OwnDefinitionOfAKeyCodeWins", "li.d r40, VK_SPACE\nVK_SPACE = 99\n", "li.d r40, 99\n", nullptr},
        Case{"ImmediateOutOfRange", "nop\nli.b r40, 300\n", nullptr,
             "game.zbs:2: error: operand out of range in 'li.b': 300 (0x12C) is outside -128..255"},
        Case{"NegativeOutOfRange", "li.w r40, -40000\n", nullptr,
             "game.zbs:1: error: operand out of range in 'li.w': -40000 (-0x9C40) is outside -32768..65535"},
        Case{"BranchForwardTooFar", "bz far\n.space 600\nfar: halt\n", nullptr,
             "game.zbs:1: error: branch out of range: the target 0x31A is 602 bytes from the branch, 90 beyond "
             "its reach of -510..+512 (the 6-byte 'jz' reaches any address)"},
        Case{"BranchBackTooFar", "back: .space 600\nbr back\n", nullptr,
             "game.zbs:2: error: branch out of range: the target 0xC0 is -600 bytes from the branch, 90 beyond "
             "its reach of -510..+512 (the 6-byte 'jmp' reaches any address)"},
        Case{"DuplicateLabelCitesTheFirst", "x: nop\nnop\nx: nop\n", nullptr,
             "game.zbs:3: error: duplicate label 'x' (first defined on line 1)"},
        Case{"EquWithoutAName", ".equ 3, 4\n", nullptr, "game.zbs:1: error: '.equ' needs a name, then a value"},
        Case{"LocalLabelsBelongToTheLabelBefore",
             "a: li.d r40, 3\n.loop: dec.d r40\nbnz .loop\nb: li.d r40, 2\n.loop: dec.d r40\nbnz .loop\njmp a.loop\n",
             "a: li.d r40, 3\na.loop: dec.d r40\nbnz a.loop\nb: li.d r40, 2\nb.loop: dec.d r40\nbnz b.loop\n"
             "jmp a.loop\n",
             nullptr},
        Case{"LocalLabelBeforeAnyLabel", ".x: nop\n", nullptr,
             "game.zbs:1: error: local label '.x' before any other label"},
        Case{"IncludeNeedsAQuotedName", ".include keys\n", nullptr,
             "game.zbs:1: error: '.include' needs one file name in quotes"},
        Case{"IncludeOfAMissingFile", "nop\n.include \"no/such.zbs\"\n", nullptr,
             "game.zbs:2: error: cannot read 'no/such.zbs' for '.include'"},
        Case{"MacroWithArgumentsAndItsOwnLabels",
             ".macro clamp reg, limit\n  cmp.d \\reg, \\limit\n  ble .ok\\@\n  li.d \\reg, \\limit\n.ok\\@:\n.endm\n"
             "main: clamp r40, 5\n  clamp r44, (1 + 2)\n  halt\n",
             "main: cmp.d r40, 5\n ble main.ok1\n li.d r40, 5\nmain.ok1:\n cmp.d r44, 3\n ble main.ok2\n li.d r44, 3\n"
             "main.ok2:\n halt\n",
             nullptr},
        Case{"MacroFaultsNameTheUse", ".macro twice x\n  frob \\x\n.endm\nnop\ntwice 3\n", nullptr,
             "game.zbs:5: error: unknown mnemonic 'frob'"},
        Case{"MacroWithoutEnd", "nop\n.macro open\nnop\n", nullptr, "game.zbs:2: error: '.macro' without its '.endm'"},
        Case{"MacroDefinedTwice", ".macro m\n.endm\n.macro m\n.endm\n", nullptr,
             "game.zbs:3: error: macro 'm' is defined twice"},
        Case{"EventNamesStayReserved", "EV_INIT = 3\n", nullptr,
             "game.zbs:1: error: duplicate label 'EV_INIT' (a predefined name)"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// An included file's statements take its place, found beside the including
// file; its lines are its own in messages and in the map.
TEST(Include, InsertsTheFileBesideTheIncludingOne) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orva_include_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "lib");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // assemble looks for it.
  std::ofstream(dir / "lib" / "keys.zbs") << "LIMIT = 7\nhelper: li.d r44, LIMIT\n.done: ret\nfrob\n";
  // This file is never created: its text is passed in as a string, and the path only supplies the
  // directory in which lib/keys.zbs is looked up.
  const std::string main = (dir / "main.zbs").string();
  const char* const source = "main: call helper\n.include \"lib/keys.zbs\"\nhalt\n";
  const asm_tool::AssemblyResult r = asm_tool::assemble(source, main);
  // Exactly one diagnostic means that LIMIT and helper, both from the included file, were still
  // defined despite the bad line after them.
  ASSERT_EQ(r.diagnostics.size(), 1u) << r.diagnostics_text();
  EXPECT_EQ(r.diagnostics[0].text(), (dir / "lib" / "keys.zbs").string() + ":4: error: unknown mnemonic 'frob'");

  // Opening the file again truncates it, which removes the frob line; the including source stays
  // the same.
  std::ofstream(dir / "lib" / "keys.zbs") << "LIMIT = 7\nhelper: li.d r44, LIMIT\n.done: ret\n";
  const asm_tool::AssemblyResult ok = asm_tool::assemble(source, main);
  ASSERT_TRUE(ok.ok) << ok.diagnostics_text();
  // The expected source has the included lines pasted in place, with .done spelled out as
  // helper.done, since helper is the label before it.
  EXPECT_EQ(body_bytes("main: call helper\nLIMIT = 7\nhelper: li.d r44, LIMIT\nhelper.done: ret\nhalt\n"),
            std::vector<uint8_t>(ok.image.begin() + 0xC0, ok.image.end()));
  // Goes from label to address and back to a source line. The label stands on the third line of
  // keys.zbs, so both the line number and the file name must be those of the included file.
  const auto* line = ok.map.line_at(ok.map.label_address("helper.done").value_or(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->line, 3);
  EXPECT_EQ(line->file, (dir / "lib" / "keys.zbs").string());
  std::filesystem::remove_all(dir);
}

// Every predefined key code is one a key gives, or one the shell posts for a
// modifier.
TEST(PredefinedKeyCodes, AreCodesTheKeysGive) {
  for (const auto& [name, value] : asm_tool::predefined_constants()) {
    // rfind from position 0 can match only at the start, so this skips each name without the VK_
    // prefix.
    if (name.rfind("VK_", 0) != 0) continue;
    const bool given = std::find(KEY_CODE_TABLE.begin(), KEY_CODE_TABLE.end(), value) != KEY_CODE_TABLE.end();
    EXPECT_TRUE(given || value == VK_SHIFT || value == VK_CONTROL || value == VK_ALT) << name << " = " << value;
  }
}

}  // namespace
}  // namespace orva::test
