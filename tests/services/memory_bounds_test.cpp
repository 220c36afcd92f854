// Memory arguments that reach past their block, or name no block at all.
// Blocks are exact-size heap allocations, so under AddressSanitizer any byte
// touched outside them fails the test; the checks below pin down what such a
// call does instead: the access is cut to the bytes inside the block, a
// string with no 0 byte in its block ends at the block's end, a written
// string keeps its ending 0 byte inside the block, and memory that names no
// block is an empty range.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

class MemoryBoundsTest : public test::RuntimeFixture {
 protected:
  static constexpr uint32_t SIZE = 16;

  void SetUp() override {
    dst_ = new_block(SIZE, '.');
    src_ = new_block(SIZE, 's');
    regs().set_d(reg::SEG1, dst_);
    regs().set_d(reg::SEG2, src_);
    regs().set_b(0xEF, 1);
    regs().set_b(0xEE, 2);
  }
  std::string dst_bytes() { return std::string(reinterpret_cast<char*>(block(dst_)), SIZE); }

  uint32_t dst_ = 0, src_ = 0;
};

// A far call with the destination at `dst_offset` of the 16-byte block
// (filled with '.') and the source at `src_offset` of another 16-byte block
// (filled with 's', possibly with a text placed in it).
struct BoundsCase {
  const char* name;
  uint8_t service;
  uint32_t dst_offset, src_offset, count;
  const char* src_text;  // nullptr: no 0 byte in the source block
  std::string expected_dst;
};

TEST_F(MemoryBoundsTest, AccessesAreCutAtTheBlockEnd) {
  const std::vector<BoundsCase> cases = {
      {"mem_set past the end", SVC_MEM_SET, 10, 0, 100, nullptr,
       std::string("..........") + "\x02\x02\x02\x02\x02\x02"},
      {"mem_set huge count", SVC_MEM_SET, 0, 0, 0xFFFFFFFF, nullptr, std::string(16, '\x02')},
      {"mem_copy, destination short", SVC_MEM_COPY, 12, 0, 10, nullptr, "............ssss"},
      {"mem_move, source short", SVC_MEM_MOVE, 0, 13, 10, nullptr, "sss............."},
      {"str_copy of a long string is cut, 0 kept inside", SVC_STR_COPY, 12, 0, 0, "abcdefgh",
       std::string("............abc") + '\0'},
      {"str_copy from a source without a 0 byte", SVC_STR_COPY, 0, 10, 0, nullptr,
       std::string("ssssss") + '\0' + "........."},
      {"str_append to a destination without a 0 byte", SVC_STR_APPEND, 4, 0, 0, "xy", "................"},
      {"mem_fill16 keeps whole elements inside", SVC_MEM_FILL16, 11, 0, 0xFFFFFFFF, nullptr,
       "...........\x01\x02\x01\x02."},
      {"mem_fill32 keeps whole elements inside", SVC_MEM_FILL32, 9, 0, 0xFFFFFFFF, nullptr,
       std::string(".........") + std::string("\x01\x02\0\0", 4) + "..."},
      {"offset exactly at the end", SVC_MEM_SET, 16, 0, 4, nullptr, "................"},
      {"offset far past the end", SVC_MEM_SET, 0xFFFFFFF0, 0, 4, nullptr, "................"},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(block(dst_), '.', SIZE);
    std::memset(block(src_), 's', SIZE);
    if (c.src_text) std::memcpy(block(src_) + c.src_offset, c.src_text, std::strlen(c.src_text) + 1);
    regs().set_b(0xEE, 2);
    regs().set_d(0x3C, c.dst_offset);
    regs().set_d(0x38, c.src_offset);
    regs().set_d(0x34, c.count);
    if (c.service == SVC_MEM_SET) regs().set_b(0xEE, 0x02);
    if (c.service == SVC_MEM_FILL16 || c.service == SVC_MEM_FILL32) regs().set_d(0x38, 0x0201);
    call(c.service);
    EXPECT_EQ(dst_bytes(), c.expected_dst);
  }
}

TEST_F(MemoryBoundsTest, StringsWithoutAZeroEndAtTheBlockEnd) {
  std::memset(block(dst_), 'a', SIZE);
  std::memset(block(src_), 'a', SIZE);
  regs().set_d(0x3C, 6);
  call(SVC_STR_LENGTH);
  EXPECT_EQ(regs().w(0x8E), 10);

  // Equal up to both block ends: equal strings.
  regs().set_d(0x3C, 0);
  regs().set_d(0x38, 0);
  call(SVC_STR_COMPARE);
  EXPECT_EQ(regs().b(0xEF), 0);
  // The shorter one (nearer its block's end) ends first.
  regs().set_b(0xEF, 1);
  regs().set_d(0x3C, 0);
  regs().set_d(0x38, 4);
  call(SVC_STR_COMPARE_NOCASE);
  EXPECT_EQ(regs().b(0xEF), 'a');
}

TEST_F(MemoryBoundsTest, MemCompareCoversOnlyTheBytesInsideBothBlocks) {
  std::memset(block(dst_), 'q', SIZE);
  std::memset(block(src_), 'q', SIZE);
  regs().set_d(0x3C, 0);
  regs().set_d(0x38, 8);
  regs().set_d(0x34, 0xFFFFFFFF);
  call(SVC_MEM_COMPARE);
  EXPECT_EQ(regs().b(0xEF), 0);
  block(src_)[15] = 'r';
  regs().set_b(0xEF, 1);
  call(SVC_MEM_COMPARE);
  EXPECT_EQ(regs().b(0xEF), 0xFF);
}

// Memory arguments that name no block: selectors above 2, segment registers
// naming empty, freed or missing entries. Writes store nothing; reads see an
// empty string.
TEST_F(MemoryBoundsTest, ArgumentsNamingNoBlockReachNothing) {
  const uint32_t freed = new_block(SIZE, 'f');
  regs().set_d(0x3C, freed);
  call(SVC_BLOCK_FREE);
  struct NoBlock {
    const char* name;
    uint8_t selector;
    uint32_t segment;
  };
  const NoBlock cases[] = {
      {"selector 3", 3, dst_},      {"selector 255", 255, dst_},  {"freed block", 1, freed},
      {"never allocated", 1, 9000}, {"past the table", 1, 15000}, {"all ones", 1, 0xFFFFFFFF},
  };
  const std::vector<uint8_t> vm_before(vm(0), vm(0x100));
  for (const NoBlock& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(block(dst_), '.', SIZE);
    regs().set_d(reg::SEG1, c.segment);
    for (uint8_t service : {SVC_MEM_SET, SVC_STR_COPY, SVC_STR_APPEND, SVC_MEM_COPY, SVC_MEM_FILL16, SVC_MEM_FILL32,
                            SVC_FORMAT_DATE_TIME}) {
      regs().set_b(0xEF, c.selector);
      regs().set_b(0xEE, 2);
      regs().set_d(0x3C, 0);
      regs().set_d(0x38, 0);
      regs().set_d(0x34, 8);
      call(service);
    }
    EXPECT_EQ(dst_bytes(), std::string(SIZE, '.'));
    EXPECT_EQ(std::vector<uint8_t>(vm(0), vm(0x100)), vm_before);
    regs().set_b(0xEF, c.selector);
    regs().set_w(0x8E, 0x4444);
    call(SVC_STR_LENGTH);
    EXPECT_EQ(regs().w(0x8E), 0);
  }
}

TEST_F(MemoryBoundsTest, VmMemoryEndsWithTheImagesMemory) {
  const uint32_t end = machine().memory.size();
  *vm(end) = 0x77;  // the scratch space beyond the image's memory
  regs().set_d(0x3C, end - 4);
  regs().set_d(0x34, 0xFFFFFFFF);
  regs().set_b(0xEE, 0x5A);
  call(SVC_MEM_SET_VM);
  EXPECT_EQ(std::vector<uint8_t>(vm(end - 4), vm(end + 1)), (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A, 0x77}));

  regs().set_d(0x3C, end);
  call(SVC_MEM_SET_VM);
  regs().set_d(0x3C, 0xFFFFFFFF);
  call(SVC_MEM_FILL32_VM);
  EXPECT_EQ(*vm(end), 0x77);
  call(SVC_STR_LENGTH_VM);
  EXPECT_EQ(regs().w(0x8E), 0);
}

TEST_F(MemoryBoundsTest, AppendNewlineOutsideTheBlockStoresNothingButAdvances) {
  regs().set_d(reg::SEG0, dst_);
  regs().set_d(0x3C, SIZE);
  call(SVC_APPEND_NEWLINE);
  EXPECT_EQ(regs().d(0x3C), SIZE + 1);
  EXPECT_EQ(dst_bytes(), std::string(SIZE, '.'));
  regs().set_d(0x3C, 0xFFFFFFFF);
  call(SVC_APPEND_NEWLINE);
  EXPECT_EQ(regs().d(0x3C), 0u);
}

TEST(WriteText, CutsAndKeepsTheZeroInside) {
  uint8_t buffer[6];
  const struct {
    const char* text;
    uint64_t room;
    std::string expected;
  } cases[] = {
      {"abc", 6, std::string("abc\0..", 6)},
      {"abcdefgh", 6, std::string("abcde\0", 6)},
      {"abcdefgh", 1, std::string("\0.....", 6)},
      {"abc", 0, std::string("......", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::memset(buffer, '.', sizeof buffer);
    write_text(c.room ? HostBytes{buffer, c.room} : HostBytes{}, c.text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), c.expected);
  }
}

}  // namespace
}  // namespace orva
