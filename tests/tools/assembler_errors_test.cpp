// Every kind of assembler error names the file and line and the reason, and
// no image is produced.
#include <gtest/gtest.h>

#include <random>

#include "asm/assembler.h"

namespace orva::test {
namespace {

// Feeds the assembler faulty, extreme and random source and checks the AssemblyResult that comes
// back. Each row of the table below becomes one test, which assembles the source under the name
// "game.zbs" and compares the first diagnostic with the row's line and message. Separate tests
// cover several errors in one source, labels used before their definition, and the limits on
// nesting and length. The random sources have no expected message; for them only the agreement
// between `ok` and the diagnostics is checked.
struct ErrorCase {
  const char* name;
  const char* source;
  int line;
  const char* message;  // expected within the diagnostic
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase; failures then show the case's name and not the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class AssemblerError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AssemblerError, IsReportedWithFileAndLineAndNoImage) {
  const ErrorCase& c = GetParam();
  const asm_tool::AssemblyResult r = asm_tool::assemble(c.source, "game.zbs");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.image.empty());
  // An assertion and not an expectation, because front() on an empty list is undefined.
  ASSERT_FALSE(r.diagnostics.empty());
  const std::string first = r.diagnostics.front().text();
  // rfind() with position 0 can match only at the start, so this is a prefix test: file, line and
  // severity must open the diagnostic.
  EXPECT_EQ(first.rfind("game.zbs:" + std::to_string(c.line) + ": error: ", 0), 0u) << first;
  EXPECT_NE(first.find(c.message), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AssemblerError,
    ::testing::Values(
        ErrorCase{"UnknownMnemonic", "nop\nfrob r10\n", 2, "unknown mnemonic 'frob'"},
        ErrorCase{"MissingOperand", "add.d r10\n", 1, "bad operands for 'add.d'"},
        ErrorCase{"ExtraOperand", "halt r10\n", 1, "bad operands for 'halt'"},
        ErrorCase{"MemoryWhereRegisterExpected", "inc.d [r10]\ninc.b r10, [r20]\n", 2, "bad operands for 'inc.b'"},
        ErrorCase{"ImmediateTooWide", "li.b r10, 256\n", 1, "operand out of range"},
        ErrorCase{"ImmediateTooNegative", "li.w r10, -32769\n", 1, "operand out of range"},
        ErrorCase{"WideRegisterInByteField", "add.b r0100, r10\n", 1, "operand out of range"},
        ErrorCase{"TrapCodeOfHold", "trap 0xFE\n", 1, "operand out of range"},
        ErrorCase{"UndefinedLabel", "jmp nowhere\n", 1, "undefined symbol 'nowhere'"},
        ErrorCase{"UndefinedInConstant", "x = y + 1\n", 1, "undefined symbol 'y'"},
        ErrorCase{"DuplicateLabel", "a: nop\n\na: nop\n", 3, "duplicate label 'a'"},
        ErrorCase{"LabelAndConstant", "a = 1\na: nop\n", 2, "duplicate label 'a'"},
        ErrorCase{"PredefinedName", "EV_INIT: nop\n", 1, "duplicate label 'EV_INIT'"},
        ErrorCase{"RegisterAsLabel", "r10: nop\n", 1, "reserved name"},
        ErrorCase{"BranchTooFarForward", "bz far\n.space 600\nfar: halt\n", 1, "branch out of range"},
        ErrorCase{"BranchTooFarBack", "back: .space 600\nbnz back\n", 2, "branch out of range"},
        ErrorCase{"BranchOddDistance", "bz $ + 3\n", 1, "odd number of bytes"},
        ErrorCase{"OrgIntoFixedPlaces", ".org 0x80\n", 1, "below 0xC0"},
        ErrorCase{"OrgBackwards", ".space 8\n.org 0xC4\n", 2, "backwards"},
        ErrorCase{"EntryNotAnEvent", ".entry 57, start\nstart: halt\n", 1, "event code"},
        ErrorCase{"DuplicateEntry", "s: halt\n.entry EV_INIT, s\n.entry EV_INIT, s\n", 3,
                  "duplicate '.entry' for EV_INIT"},
        ErrorCase{"DuplicateVersion", ".version 5, 0\n.version 4, 0\n", 2, "duplicate '.version'"},
        ErrorCase{"VersionOutOfRange", ".version 256, 0\n", 1, "operand out of range"},
        ErrorCase{"ByteOutOfRange", ".byte 1, 300\n", 1, "operand out of range for '.byte'"},
        ErrorCase{"UnknownDirective", ".bogus 1\n", 1, "unknown directive '.bogus'"},
        ErrorCase{"UnterminatedString", ".ascii \"abc\n", 1, "unterminated string"},
        ErrorCase{"StrayCharacter", "nop @\n", 1, "unexpected character '@'"},
        ErrorCase{"DivisionByZero", "x = 1 / (2 - 2)\n", 1, "division by zero"},
        ErrorCase{"FloatInIntegerExpression", "li.d r10, 1.5\n", 1, "bad operands"},
        ErrorCase{"CallModeInOldImage", ".version 2, 0\ns: call s\njnz s\n", 3, "needs .version 3 or later"},
        ErrorCase{"ImageTooLarge", ".space 0x7FFFFFFF\n", 1, "larger than 64 MiB"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Each faulty line fails for a different reason: unknown mnemonic, operand out of range, undefined
// symbol. The assembler has to carry on after each one, and the valid `nop` adds no entry.
TEST(AssemblerErrors, EveryFaultyLineIsReportedInLineOrder) {
  const asm_tool::AssemblyResult r = asm_tool::assemble("frob\nnop\nli.b r10, 999\njmp nowhere\n", "g.zbs");
  // The count is asserted first because the lines below index the list.
  ASSERT_EQ(r.diagnostics.size(), 3u) << r.diagnostics_text();
  EXPECT_EQ(r.diagnostics[0].line, 1);
  EXPECT_EQ(r.diagnostics[1].line, 3);
  EXPECT_EQ(r.diagnostics[2].line, 4);
}

TEST(AssemblerErrors, ForwardReferencesThatResolveAreNoErrors) {
  // `later` is unknown on the first pass; the pass that settles the layout
  // knows it, and only that pass reports.
  const asm_tool::AssemblyResult r = asm_tool::assemble("bz later\nli.d r10, later\nlater: halt\n");
  EXPECT_TRUE(r.ok) << r.diagnostics_text();
}

// Hostile source: nesting that would exhaust the stack, and long operand
// lists that would make matching explode, end in a clear answer.
TEST(AssemblerLimits, DeepNestingIsAnErrorNotACrash) {
  // 100000 open parentheses would cost a recursive parser at least one stack frame each.
  const std::string deep = "x = " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n";
  const asm_tool::AssemblyResult r = asm_tool::assemble(deep);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.diagnostics_text().find("too deeply nested"), std::string::npos);

  // Unary minus nests without any parenthesis, so the limit has to cover it as well.
  const std::string negations = "x = " + std::string(100000, '-') + "1\n";
  EXPECT_FALSE(asm_tool::assemble(negations).ok);

  // A flat sum of 100001 terms is refused too, although it has no nesting in its text.
  std::string chain = "x = 1";
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  EXPECT_FALSE(asm_tool::assemble(chain + "\n").ok);
}

TEST(AssemblerLimits, LongOperandListsAreMatchedOnce) {
  // 501 terms on either side of r10 make 1003 in the first operand. That is long but must be
  // accepted, so a limit on expression length has to stay above it.
  std::string sum = "0";
  for (int i = 0; i < 500; ++i) sum += " + 1";
  const asm_tool::AssemblyResult r =
      asm_tool::assemble("jmp [" + sum + " + r10 + " + sum + "]\nld.d r10, [r20 + " + sum + "]\n");
  EXPECT_TRUE(r.ok) << r.diagnostics_text();
}

// Random text (and random lines of plausible tokens) must give diagnostics
// or an image, never a crash.
class GarbageSource : public ::testing::TestWithParam<uint32_t> {};

// The standard fixes the output of mt19937 for a given seed, so a failing seed reproduces the same
// source on any machine.
TEST_P(GarbageSource, IsHandled) {
  std::mt19937 rng(GetParam());
  std::string bytes(4000, '\0');
  // The cast keeps eight bits, so zero bytes, line feeds and bytes above 127 all occur.
  for (char& c : bytes) c = static_cast<char>(rng());
  const asm_tool::AssemblyResult raw = asm_tool::assemble(bytes);
  // Either outcome is accepted, but a failure must come with a diagnostic and a success must have
  // none.
  EXPECT_EQ(raw.ok, raw.diagnostics.empty());

  // One of the 26 pieces is a line feed, so lines run to about 25 tokens on average; valid tokens
  // in random order get past the scanner and reach the operand parsing.
  const char* pieces[] = {"ld.d",  "add.q", "jmp", "bz",  "r10",   "fp", "seg1", ":",    "[",
                          "]",     "+",     "-",   ",",   "(",     ")",  "$",    "0x10", "label",
                          ".byte", ".org",  "=",   "'a'", "\"s\"", "\n", "*",    "~"};
  std::string tokens;
  for (int i = 0; i < 3000; ++i) tokens += std::string(pieces[rng() % std::size(pieces)]) + " ";
  const asm_tool::AssemblyResult mixed = asm_tool::assemble(tokens);
  EXPECT_EQ(mixed.ok, mixed.diagnostics.empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GarbageSource, ::testing::Values(1u, 7u, 2024u, 31337u));

}  // namespace
}  // namespace orva::test
