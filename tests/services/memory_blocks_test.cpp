// Block numbering, reuse and block_count trimming through services 16 and 17,
// the "AllCnt" limit, and blocks of size 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "services/memory_blocks.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

class MemoryBlocksTest : public test::RuntimeFixture {
 protected:
  uint32_t alloc(uint32_t size) { return call_block_alloc(size); }
  void free_block(uint32_t index) { call_block_free(index); }
  uint32_t count() { return machine().blocks.count(); }
};

// One step of a sequence: allocate (expecting an index) or free, then the
// block count expected afterwards.
struct Step {
  enum { Alloc, Free } op;
  uint32_t index;  // returned by Alloc, freed by Free
  uint32_t count_after;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(MemoryBlocksTest, NumberingReuseAndTrimming) {
  const Step a1{Step::Alloc, 1, 2}, a2{Step::Alloc, 2, 3}, a3{Step::Alloc, 3, 4};
  const std::vector<Sequence> sequences = {
      {"first allocations count up from 1", {a1, a2}},
      {"a freed hole is reused, lowest first", {a1, a2, a3, {Step::Free, 2, 4}, {Step::Alloc, 2, 4}}},
      {"lowest hole first",
       {a1, a2, a3, {Step::Free, 3, 3}, {Step::Free, 1, 3}, {Step::Alloc, 1, 3}, {Step::Alloc, 3, 4}}},
      {"freeing from the top trims to 1", {a1, a2, a3, {Step::Free, 3, 3}, {Step::Free, 2, 2}, {Step::Free, 1, 1}}},
      {"trimming skips holes", {a1, a2, a3, {Step::Free, 2, 4}, {Step::Free, 3, 2}}},
      {"trimming skips every hole down to 1",
       {a1, a2, a3, {Step::Free, 1, 4}, {Step::Free, 2, 4}, {Step::Free, 3, 1}, {Step::Alloc, 1, 2}}},
      {"free of 0, of an index past the count and of an empty entry is ignored",
       {a1,
        a2,
        {Step::Free, 0, 3},
        {Step::Free, 3, 3},
        {Step::Free, 14999, 3},
        {Step::Free, 0xFFFFFFFF, 3},
        {Step::Free, 1, 3},
        {Step::Free, 1, 3},
        {Step::Alloc, 1, 3}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    while (count() > 1) block_free(machine().blocks, count() - 1);
    for (size_t i = 0; i < s.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = s.steps[i];
      if (step.op == Step::Alloc)
        EXPECT_EQ(alloc(8), step.index);
      else
        free_block(step.index);
      EXPECT_EQ(count(), step.count_after);
    }
  }
  EXPECT_TRUE(host().messages.empty());
}

TEST_F(MemoryBlocksTest, BlockSizeIsRecordedAndFreedEntriesAreEmpty) {
  const uint32_t b = alloc(100);
  EXPECT_EQ(machine().blocks.entry(b).size, 100u);
  EXPECT_NE(block(b), nullptr);
  free_block(b);
  EXPECT_EQ(block(b), nullptr);
  EXPECT_EQ(machine().blocks.entry(b).size, 0u);
}

TEST_F(MemoryBlocksTest, FreeOfZeroLeavesVmMemoryInPlace) {
  put_vm_text(0x100, "still here");
  free_block(0);
  EXPECT_EQ(count(), 1u);
  regs().set_d(0x3C, 0x100);
  call(SVC_STR_LENGTH_VM);
  EXPECT_EQ(regs().w(0x8E), 10);
}

TEST_F(MemoryBlocksTest, SizeZeroYieldsValidDistinctBlocks) {
  const uint32_t a = alloc(0);
  const uint32_t b = alloc(0);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_NE(block(a), nullptr);
  EXPECT_NE(block(a), block(b));
  // A size-0 block holds no byte: writes through it store nothing.
  regs().set_d(reg::SEG1, a);
  regs().set_b(0xEF, 1);
  regs().set_d(0x3C, 0);
  regs().set_b(0xEE, 0x55);
  regs().set_d(0x34, 64);
  call(SVC_MEM_SET);
  free_block(b);
  free_block(a);
  EXPECT_EQ(count(), 1u);
}

TEST_F(MemoryBlocksTest, TableUsedUpShowsAllCntAndFails) {
  // Entries 1..14999 handed out; free one in the middle: the count stays at
  // the table's end, so the hole is not used.
  while (count() < BlockTable::MAX_BLOCKS) ASSERT_NE(alloc(1), 0u);
  EXPECT_EQ(count(), 15000u);
  free_block(7000);
  regs().set_d(0x3C, 16);
  call(SVC_BLOCK_ALLOC);
  EXPECT_EQ(regs().d(0x3C), 0u);
  EXPECT_EQ(host().messages, std::vector<std::string>{"AllCnt"});
  EXPECT_EQ(count(), 15000u);
  EXPECT_EQ(block(7000), nullptr);
  // Freeing the last entry brings the count down, and allocation works again.
  free_block(14999);
  EXPECT_EQ(count(), 14999u);
  EXPECT_EQ(alloc(4), 7000u);
}

TEST_F(MemoryBlocksTest, SegmentRegisterNamingAFreedBlockReachesNothing) {
  const uint32_t b = alloc(32);
  regs().set_d(reg::SEG2, b);
  free_block(b);
  regs().set_b(0xEF, 2);
  regs().set_d(0x3C, 0);
  EXPECT_TRUE(far_bytes(machine(), 0xEF, 0x3C).empty());
  regs().set_b(0xEE, 0x11);
  regs().set_d(0x34, 32);
  call(SVC_MEM_SET);  // must not write into released memory (ASan)
  call(SVC_STR_LENGTH);
  EXPECT_EQ(regs().w(0x8E), 0);
}

}  // namespace
}  // namespace orva
