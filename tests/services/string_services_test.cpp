// The string and memory services in both forms: each case runs once through
// the far rows (operands in blocks named by SEG1 and SEG2) and once through
// the VM rows (operands in VM memory).
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/service_numbers.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

// The service numbers of one form, so that one test body can run both. FAR_FORM and VM_FORM fill
// this struct by position, and all the numbers share one type: a reordered field would compile and
// quietly call a different service.
struct Form {
  const char* name;
  bool far;
  uint8_t str_append, mem_copy, mem_move, str_copy, str_compare, str_compare_nocase, str_length, mem_set, mem_compare,
      mem_fill16, mem_fill32;
};
// googletest finds this function by its name and uses it to print the parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Form& c, std::ostream* os) { *os << c.name; }

const Form FAR_FORM{"far",          true,         SVC_STR_APPEND,  SVC_MEM_COPY,
                    SVC_MEM_MOVE,   SVC_STR_COPY, SVC_STR_COMPARE, SVC_STR_COMPARE_NOCASE,
                    SVC_STR_LENGTH, SVC_MEM_SET,  SVC_MEM_COMPARE, SVC_MEM_FILL16,
                    SVC_MEM_FILL32};
const Form VM_FORM{"vm",
                   false,
                   SVC_STR_APPEND_VM,
                   SVC_MEM_COPY_VM,
                   SVC_MEM_MOVE_VM,
                   SVC_STR_COPY_VM,
                   SVC_STR_COMPARE_VM,
                   SVC_STR_COMPARE_NOCASE_VM,
                   SVC_STR_LENGTH_VM,
                   SVC_MEM_SET_VM,
                   SVC_MEM_COMPARE_VM,
                   SVC_MEM_FILL16_VM,
                   SVC_MEM_FILL32_VM};

// The fill value is not 0, so a stray write shows up, and so does an ending 0 byte that the
// service failed to store.
constexpr uint8_t UNTOUCHED = 0xEE;

class StringServicesTest : public test::RuntimeFixture, public testing::WithParamInterface<Form> {
 protected:
  // Far form: the first operand lies 16 bytes into block 7 (SEG1, selector
  // 1), the second 8 bytes into block 8 (SEG2, selector 2). VM form: VM
  // addresses 0x1000 and 0x2000, with selector registers that name no
  // segment, which the VM rows ignore.
  static constexpr uint32_t FIRST_BLOCK_SIZE = 0x20000, SECOND_BLOCK_SIZE = 0x1000;
  static constexpr uint32_t FIRST_FAR = 16, SECOND_FAR = 8, FIRST_VM = 0x1000, SECOND_VM = 0x2000;

  void SetUp() override {
    if (form().far) {
      // Six filler blocks push the operands to indices 7 and 8, so that a selector (1 or 2) never
      // equals the index of the block it leads to. A service that took the selector for an index
      // would reach a filler.
      for (int i = 1; i <= 6; ++i) new_block(16, UNTOUCHED);
      // The block must hold the longest string of the length test: 65539 bytes and a 0 from offset
      // 16 end at 65556, within 131072.
      ASSERT_EQ(new_block(FIRST_BLOCK_SIZE, UNTOUCHED), 7u);
      ASSERT_EQ(new_block(SECOND_BLOCK_SIZE, UNTOUCHED), 8u);
    } else {
      std::memset(vm(0), UNTOUCHED, 0x30000);
    }
    arrange();
  }

  const Form& form() const { return GetParam(); }

  // Puts the operand registers back to their default places. Tests call it again between services
  // because the compare services leave their result in 0xEF, which is also the first operand's
  // selector, and because second_at_first() and move_first() change the offsets. The count in 0x34
  // is not touched.
  void arrange() {
    if (form().far) {
      regs().set_d(reg::SEG1, 7);
      regs().set_d(reg::SEG2, 8);
      regs().set_b(0xEF, 1);
      regs().set_b(0xEE, 2);
      regs().set_d(0x3C, FIRST_FAR);
      regs().set_d(0x38, SECOND_FAR);
    } else {
      regs().set_b(0xEF, 3);
      regs().set_b(0xEE, 9);
      regs().set_d(0x3C, FIRST_VM);
      regs().set_d(0x38, SECOND_VM);
    }
  }

  // Host pointers to the default places. They do not follow the registers, so after move_first(2)
  // the service writes at first() + 2 while first() still shows the bytes in front of it.
  uint8_t* first() { return form().far ? block(7) + FIRST_FAR : vm(FIRST_VM); }
  uint8_t* second() { return form().far ? block(8) + SECOND_FAR : vm(SECOND_VM); }

  // Moves the second operand to the first operand's place plus `delta`, or
  // the first operand by `delta`.
  void second_at_first(int32_t delta) {
    // In the far form SEG2 must change too, since the second operand normally lies in another
    // block. The offset is counted from the default place and not from the current 0x3C, so a
    // move_first() before or after makes no difference.
    if (form().far) {
      regs().set_d(reg::SEG2, 7);
      regs().set_d(0x38, FIRST_FAR + delta);
    } else {
      regs().set_d(0x38, FIRST_VM + delta);
    }
  }
  // Relative to the current register: repeated calls add up until arrange() resets it.
  void move_first(int32_t delta) { regs().set_d(0x3C, regs().d(0x3C) + delta); }

  // Writes s.size() + 1 bytes, the last being the ending 0.
  static void put(uint8_t* at, std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = 0;
  }
  static std::string text(const uint8_t* at) { return reinterpret_cast<const char*>(at); }
  static std::vector<uint8_t> bytes(const uint8_t* at, size_t n) { return {at, at + n}; }
  static std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
};

struct CompareCase {
  std::string first, second;
  uint8_t exact, nocase;
};

TEST_P(StringServicesTest, StringComparisons) {
  // The result is the low byte of the difference between the first unequal bytes, taken as
  // unsigned, with the ending 0 counted: "ab" against "abc" is 0 - 0x63 = 0x9D. The nocase form
  // folds letters to lower case first, so "Z" against "a" gives 25, while "[" keeps its 0xFA.
  // Bytes above 0x7F are not folded: 0xC9 against 0xE9 gives 0xE0 in both.
  const CompareCase cases[] = {
      {"abc", "abd", 0xFF, 0xFF},
      {"abd", "abc", 1, 1},
      {"ab", "abc", 0x9D, 0x9D},
      {"abc", "ab", 0x63, 0x63},
      {"abc", "abc", 0, 0},
      {"", "", 0, 0},
      {"Hello", "hELLO", 0xE0, 0},
      {"\xC8", "a", 0x67, 0x67},
      {"[", "a", 0xFA, 0xFA},
      {"Z", "a", 0xF9, 25},
      {"\xC9", "\xE9", 0xE0, 0xE0},
      // Differences far into long strings, around 64-byte boundaries.
      {std::string(63, 'k') + "b", std::string(63, 'k') + "c", 0xFF, 0xFF},
      {std::string(64, 'k') + "b", std::string(64, 'k') + "c", 0xFF, 0xFF},
      {std::string(130, 'k') + "x", std::string(130, 'k'), 'x', 'x'},
      {std::string(200, 'k'), std::string(200, 'K'), 0x20, 0},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.first << "\" vs \"" << c.second << '"');
    put(first(), c.first);
    put(second(), c.second);
    arrange();
    call(form().str_compare);
    EXPECT_EQ(regs().b(0xEF), c.exact);
    // 0xEF now holds the first result, which would be taken for a selector in the next call.
    arrange();
    call(form().str_compare_nocase);
    EXPECT_EQ(regs().b(0xEF), c.nocase);
  }
}

TEST_P(StringServicesTest, StrLengthKeepsTheLow16Bits) {
  // The length is returned in a 16-bit register: 65536 is 0x10000 and reads as 0, and 65539 reads
  // as 3.
  const std::pair<size_t, uint16_t> cases[] = {{0, 0}, {5, 5}, {65535, 65535}, {65536, 0}, {65536 + 3, 3}};
  for (auto [length, expected] : cases) {
    SCOPED_TRACE(length);
    put(first(), std::string(length, 'x'));
    // A value that none of the cases expects, so a service that leaves the register alone fails,
    // even for the empty string.
    regs().set_w(0x8E, 0x7777);
    call(form().str_length);
    EXPECT_EQ(regs().w(0x8E), expected);
  }
}

TEST_P(StringServicesTest, StrCopyWritesTheStringAndItsZeroOnly) {
  put(second(), "hello");
  call(form().str_copy);
  EXPECT_EQ(text(first()), "hello");
  // "hello" takes bytes 0 to 4 and its 0 takes byte 5, so byte 6 is the first one past the copy.
  EXPECT_EQ(first()[6], UNTOUCHED);
  EXPECT_EQ(text(second()), "hello");
}

TEST_P(StringServicesTest, StrCopyOfOverlappingStrings) {
  put(first(), "abcdef");
  second_at_first(2);
  call(form().str_copy);
  EXPECT_EQ(text(first()), "cdef");

  put(first(), "abcdef");
  // The destination now starts inside the source. A plain forward copy would overwrite the
  // source's ending 0 before reaching it and go on repeating "ab"; the copy has to treat the
  // string as it was before the first write.
  second_at_first(0);
  move_first(2);
  call(form().str_copy);
  EXPECT_EQ(text(first()), "ababcdef");
}

TEST_P(StringServicesTest, StrAppendWritesAtTheEndingZero) {
  put(first(), "foo");
  put(second(), "bar");
  call(form().str_append);
  EXPECT_EQ(text(first()), "foobar");
  EXPECT_EQ(first()[7], UNTOUCHED);

  put(first(), "ab");
  // Both operands are the same string. The first appended byte replaces the 0 that ends the
  // source, so the source's length must be settled before writing.
  second_at_first(0);
  call(form().str_append);
  EXPECT_EQ(text(first()), "abab");

  put(first(), "");
  arrange();
  call(form().str_append);
  EXPECT_EQ(text(first()), "bar");
}

TEST_P(StringServicesTest, MemCopyAndMemMove) {
  // Both services must give the same results, including for overlapping ranges, in either
  // direction.
  for (uint8_t service : {form().mem_copy, form().mem_move}) {
    SCOPED_TRACE(int(service));
    arrange();
    std::memcpy(second(), "WXYZ", 4);
    std::memcpy(first(), "123456", 6);
    regs().set_d(0x34, 4);
    call(service);
    EXPECT_EQ(bytes(first(), 6), bytes("WXYZ56"));

    // Overlapping, source above the destination, then below it.
    std::memcpy(first(), "123456", 6);
    second_at_first(1);
    regs().set_d(0x34, 5);
    call(service);
    EXPECT_EQ(bytes(first(), 6), bytes("234566"));

    std::memcpy(first(), "123456", 6);
    second_at_first(0);
    move_first(1);
    // 0x34 still holds the 5 set before the previous call, so the service must leave the count
    // register unchanged. Five bytes moved up by one turn "123456" into "112345".
    call(service);
    EXPECT_EQ(bytes(first(), 6), bytes("112345"));

    // Count 0 copies nothing.
    arrange();
    std::memcpy(first(), "123456", 6);
    regs().set_d(0x34, 0);
    call(service);
    EXPECT_EQ(bytes(first(), 6), bytes("123456"));
  }
}

TEST_P(StringServicesTest, MemSetStoresCountBytes) {
  // For mem_set 0xEE is the byte to store, not a selector, so the value from arrange() is
  // replaced.
  regs().set_b(0xEE, 0x41);
  regs().set_d(0x34, 5);
  call(form().mem_set);
  // The range starts one byte early and ends one byte late, to show that both neighbours of the
  // five bytes are left alone.
  EXPECT_EQ(bytes(first() - 1, 7), (std::vector<uint8_t>{UNTOUCHED, 'A', 'A', 'A', 'A', 'A', UNTOUCHED}));
}

struct MemCompareCase {
  std::string first, second;
  uint32_t count;
  uint8_t expected;
};

TEST_P(StringServicesTest, MemCompareResults) {
  // Bytes compare as unsigned, so 0x80 is above 0x7F. A 0 byte does not end the comparison: "a\0b"
  // and "a\0c" differ in their third byte. Only `count` bytes are looked at, so "abX" equals "abY"
  // for 2, and a count of 0 makes any operands equal.
  const MemCompareCase cases[] = {
      {"abc", "abc", 3, 0},
      {"abc", "abd", 3, 0xFF},
      {"abd", "abc", 3, 1},
      {"\x80", "\x7F", 1, 1},
      {"xyz", "abc", 0, 0},
      {"abX", "abY", 2, 0},
      {std::string("a\0b", 3), std::string("a\0c", 3), 3, 0xFF},
  };
  for (const MemCompareCase& c : cases) {
    SCOPED_TRACE(c.count);
    std::memcpy(first(), c.first.data(), c.first.size());
    std::memcpy(second(), c.second.data(), c.second.size());
    arrange();
    regs().set_d(0x34, c.count);
    call(form().mem_compare);
    EXPECT_EQ(regs().b(0xEF), c.expected);
  }
}

TEST_P(StringServicesTest, MemFill16AtAnOddAddress) {
  // Both default places are even, so one byte further is odd. Three elements of the low half
  // 0xBEEF fill bytes 1 to 6, low byte first, and leave bytes 0 and 7 alone.
  move_first(1);
  regs().set_d(0x34, 3);
  regs().set_d(0x38, 0x5555BEEF);
  call(form().mem_fill16);
  EXPECT_EQ(bytes(first(), 8), (std::vector<uint8_t>{UNTOUCHED, 0xEF, 0xBE, 0xEF, 0xBE, 0xEF, 0xBE, UNTOUCHED}));

  // The value is 0 as well as the count, so that storing even one element would change the 0xEF
  // left by the first fill.
  regs().set_d(0x34, 0);
  regs().set_d(0x38, 0);
  call(form().mem_fill16);
  EXPECT_EQ(first()[1], 0xEF);
}

TEST_P(StringServicesTest, MemFill32UsesOnlyTheLowHalfOfD38) {
  for (uint32_t value : {0xDEAD1234u, 0x00001234u, 0xFFFF1234u}) {
    SCOPED_TRACE(value);
    arrange();
    std::memset(first(), UNTOUCHED, 16);
    regs().set_d(0x34, 3);
    regs().set_d(0x38, value);
    call(form().mem_fill32);
    // Three elements of four bytes make 12; the thirteenth must keep the fill. Each holds 0x1234
    // widened with zeros, whatever the upper half of the register was.
    EXPECT_EQ(bytes(first(), 13),
              (std::vector<uint8_t>{0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0, UNTOUCHED}));
  }
}

TEST_P(StringServicesTest, MemFillLongRuns) {
  // A run long enough to need several doubling steps, of an odd length.
  regs().set_d(0x34, 1001);
  regs().set_d(0x38, 0xA1B2);
  call(form().mem_fill16);
  for (int i = 0; i < 1001; ++i) {
    ASSERT_EQ(first()[2 * i], 0xB2) << i;
    ASSERT_EQ(first()[2 * i + 1], 0xA1) << i;
  }
  // 1001 elements of two bytes end at byte 2001.
  EXPECT_EQ(first()[2002], UNTOUCHED);
}

// The lambda gives the instances the suffixes "far" and "vm" instead of index numbers; googletest
// allows just letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(BothForms, StringServicesTest, testing::Values(FAR_FORM, VM_FORM),
                         [](const testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

class FarAddressTest : public test::RuntimeFixture {};

TEST_F(FarAddressTest, SelectorChoosesTheSegmentRegisterNotTheBlock) {
  for (int i = 1; i <= 7; ++i) new_block(64, 'b');
  block(7)[16 + 5] = 0;  // "bbbbb" 16 bytes into block 7
  block(1)[16 + 2] = 0;  // "bb" 16 bytes into block 1
  put_vm_text(16, "vm text");
  regs().set_d(reg::SEG0, 0);
  regs().set_d(reg::SEG1, 7);
  regs().set_d(reg::SEG2, 1);
  regs().set_d(0x3C, 16);
  // Selector 0 goes through SEG0, which is 0 and so names VM memory with its 7-character text. If
  // the selector were used as a block index, selector 1 would find the 2 bytes in block 1 instead
  // of the 5 in block 7.
  const std::pair<uint8_t, uint16_t> cases[] = {{0, 7}, {1, 5}, {2, 2}};
  for (auto [selector, length] : cases) {
    regs().set_b(0xEF, selector);
    call(SVC_STR_LENGTH);
    EXPECT_EQ(regs().w(0x8E), length) << "selector " << int(selector);
  }
}

TEST_F(FarAddressTest, AppendNewlineStoresAtSeg0AndAdvances) {
  const uint32_t b = new_block(16, 'x');
  regs().set_d(reg::SEG0, b);
  regs().set_d(0x3C, 10);
  call(SVC_APPEND_NEWLINE);
  EXPECT_EQ(block(b)[10], 0x0A);
  // Both neighbours stay 'x': one line feed is stored, with no carriage return before it and no
  // ending 0 after it.
  EXPECT_EQ(block(b)[9], 'x');
  EXPECT_EQ(block(b)[11], 'x');
  EXPECT_EQ(regs().d(0x3C), 11u);

  // With SEG0 at 0 the same call writes to VM memory, and 0x3C is again moved past the stored
  // byte.
  regs().set_d(reg::SEG0, 0);
  regs().set_d(0x3C, 0x100);
  call(SVC_APPEND_NEWLINE);
  EXPECT_EQ(*vm(0x100), 0x0A);
  EXPECT_EQ(regs().d(0x3C), 0x101u);
}

}  // namespace
}  // namespace orva
