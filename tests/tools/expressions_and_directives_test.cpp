// Expression values and the bytes of the data directives.
#include <gtest/gtest.h>

#include "assemble_helpers.h"

namespace orva::test {
namespace {

// Checks what the assembler computes and emits, using two tables of cases that feed two
// parameterized tests. Expression cases are wrapped in a small program that stores the value as
// eight bytes, which are read back as a signed number. Directive cases are assembled as they stand
// and their bytes compared with a list. Both rely on the body starting at 0xC0, which fixes the
// value of `$`, labels and alignment.
struct ExpressionCase {
  const char* expression;
  int64_t value;
};

// GoogleTest finds this by argument-dependent lookup and prints the expression instead of the
// struct's raw bytes.
void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << c.expression; }

class ExpressionValue : public ::testing::TestWithParam<ExpressionCase> {};

// Each expression is stored with .qword at 0xC0, after a label `start` there
// and before a label `end` 8 bytes later.
TEST_P(ExpressionValue, Evaluates) {
  // `end` and `forty` are defined after the expression that may use them, so those cases also
  // cover forward references. Neither definition emits bytes, hence the size of 8.
  const std::vector<uint8_t> body =
      body_bytes(std::string("start: .qword ") + GetParam().expression + "\nend:\nforty = 40\n");
  ASSERT_EQ(body.size(), 8u);
  // The cast makes all 64 bits set compare as -1, as the 0xFFFFFFFFFFFFFFFF case expects.
  EXPECT_EQ(static_cast<int64_t>(read_le(body, 0, 8)), GetParam().value) << GetParam().expression;
}

// Division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 is -3 and -7
// % 2 is -1. Right shift keeps the sign, and + binds tighter than <<, so 1 + 2 << 1 is 6.
INSTANTIATE_TEST_SUITE_P(
    Operators, ExpressionValue,
    ::testing::Values(ExpressionCase{"1 + 2 * 3", 7}, ExpressionCase{"(1 + 2) * 3", 9}, ExpressionCase{"10 - 4 - 3", 3},
                      ExpressionCase{"-1", -1}, ExpressionCase{"~0", -1}, ExpressionCase{"- -5", 5},
                      ExpressionCase{"7 / 2", 3}, ExpressionCase{"-7 / 2", -3}, ExpressionCase{"-7 % 2", -1},
                      ExpressionCase{"1 << 4", 16}, ExpressionCase{"0x100 >> 4", 16}, ExpressionCase{"-16 >> 2", -4},
                      ExpressionCase{"1 + 2 << 1", 6}, ExpressionCase{"6 & 3", 2}, ExpressionCase{"6 | 3", 7},
                      ExpressionCase{"6 ^ 3", 5}, ExpressionCase{"1 | 2 & 3", 3}, ExpressionCase{"0b101", 5},
                      ExpressionCase{"0xFFFFFFFFFFFFFFFF", -1}, ExpressionCase{"'A'", 65}, ExpressionCase{"'\\n'", 10},
                      ExpressionCase{"'\\x7f'", 127}, ExpressionCase{"$", 0xC0}, ExpressionCase{"end - start", 8},
                      ExpressionCase{"forty + 2", 42}, ExpressionCase{"EV_INIT", 72}, ExpressionCase{"EV_QUIT", 124},
                      ExpressionCase{"SVC_BLIT", 36}, ExpressionCase{"HX_MATH_SIN", 20}));

struct DirectiveCase {
  const char* source;
  std::vector<uint8_t> bytes;
};

void PrintTo(const DirectiveCase& c, std::ostream* os) { *os << c.source; }

class Directive : public ::testing::TestWithParam<DirectiveCase> {};

// Comparing whole vectors also catches stray padding or a missing terminator.
TEST_P(Directive, EmitsTheseBytes) { EXPECT_EQ(body_bytes(GetParam().source), GetParam().bytes) << GetParam().source; }

// Alignment counts from the address: at 0xC0 `.align 4` adds nothing, while after one byte it adds
// three zeros. `.asciz` puts its single zero after the last operand. In the last case li.d takes 6
// bytes, so `text` is 0xC0 + 6 = 0xC6.
INSTANTIATE_TEST_SUITE_P(
    Data, Directive,
    ::testing::Values(
        DirectiveCase{".byte 1, 2, -1, 'a'", {0x01, 0x02, 0xFF, 0x61}},
        DirectiveCase{".byte \"hi\", 0", {'h', 'i', 0x00}}, DirectiveCase{".word 0x1234, -2", {0x34, 0x12, 0xFE, 0xFF}},
        DirectiveCase{".dword 0x12345678", {0x78, 0x56, 0x34, 0x12}},
        DirectiveCase{".qword 1", {1, 0, 0, 0, 0, 0, 0, 0}},
        DirectiveCase{".float 1.5, -2", {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0}},
        DirectiveCase{".double 0.5", {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}}, DirectiveCase{".ascii \"ab\"", {'a', 'b'}},
        DirectiveCase{".ascii \"a\\tb\\\"\\\\\"", {'a', '\t', 'b', '"', '\\'}},
        DirectiveCase{".asciz \"ab\"", {'a', 'b', 0x00}},
        DirectiveCase{".asciz \"line\", 10", {'l', 'i', 'n', 'e', 0x0A, 0x00}},
        DirectiveCase{".byte 1\n.align 4\n.byte 2", {0x01, 0x00, 0x00, 0x00, 0x02}},
        DirectiveCase{".align 4\n.byte 2", {0x02}}, DirectiveCase{".space 3, 0xAA", {0xAA, 0xAA, 0xAA}},
        DirectiveCase{".space 2", {0x00, 0x00}}, DirectiveCase{".org 0xC4\n.byte 9", {0, 0, 0, 0, 0x09}},
        DirectiveCase{"n = 3\n.space n * 2, 1", {1, 1, 1, 1, 1, 1}},
        DirectiveCase{"a: b: .word b - a + 7 ; comment", {0x07, 0x00}},
        DirectiveCase{"li.d r3c, text\ntext: .asciz \"x\"", {0x3C, 0xBC, 0xC6, 0x00, 0x00, 0x00, 'x', 0x00}}));

}  // namespace
}  // namespace orva::test
