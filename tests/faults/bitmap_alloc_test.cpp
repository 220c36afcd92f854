// Bitmaps whose pixels cannot be had: sizes a bitmap cannot represent are
// refused, and an allocation the system refuses (forced with an address-
// space limit in a child process) gives the failure handle and leaves the
// table as it was, so that the next, smaller bitmap still works.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "address_space_limit.h"
#include "dispatch/service_numbers.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap_budget.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

using test::SANITIZED;
using test::with_address_space_limit;

struct SizeCase {
  int32_t width, height;
  bool created;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class BitmapSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSize, IsRefusedWhenABitmapCannotHoldIt) {
  const SizeCase c = GetParam();
  BitmapTable table;
  const uint32_t handle = bitmap_create(table, c.width, c.height);
  if (!c.created) {
    EXPECT_EQ(handle, BITMAP_TABLE_FULL);
    EXPECT_EQ(table.count, 1u);
    EXPECT_FALSE(table.slots[1].occupied());
  } else {
    ASSERT_NE(handle, BITMAP_TABLE_FULL);
    EXPECT_TRUE(table.slots[handle].occupied());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapSize,
                         ::testing::Values(SizeCase{MAX_BITMAP_WIDTH + 1, 1, false}, SizeCase{1, -1, false},
                                           SizeCase{-(MAX_BITMAP_WIDTH + 1), 1, false},
                                           SizeCase{-3, 2, true},  // the width counts by its size
                                           SizeCase{0, 5, true}, SizeCase{7, 0, true}));

class BitmapAllocation : public test::RuntimeFixture {};

TEST_F(BitmapAllocation, ARefusedAllocationGivesTheFailureHandleAndLeavesTheTableUsable) {
  if (SANITIZED) GTEST_SKIP() << "an address-space limit starves the sanitizer's own mappings";
  Runtime& rt = runtime();
  const int status = with_address_space_limit(size_t{256} << 20, [&rt, this]() -> int {
    BitmapTable& table = rt.graphics.bitmaps;
    // About 2 GiB of pixels: more than the limit allows.
    if (bitmap_create(table, MAX_BITMAP_WIDTH, MAX_BITMAP_HEIGHT) != BITMAP_TABLE_FULL) return 1;
    if (table.count != 1 || table.slots[1].occupied()) return 2;
    // The same through the service the image calls.
    regs().set_w(0x8E, static_cast<uint16_t>(MAX_BITMAP_WIDTH));
    regs().set_w(0x8C, static_cast<uint16_t>(MAX_BITMAP_HEIGHT));
    call(SVC_BITMAP_CREATE);
    if (regs().d(0x3C) != BITMAP_TABLE_FULL) return 3;
    if (table.count != 1 || table.slots[1].occupied()) return 4;
    // A bitmap that fits is still made, in the first slot.
    regs().set_w(0x8E, 64);
    regs().set_w(0x8C, 64);
    call(SVC_BITMAP_CREATE);
    if (regs().d(0x3C) != 1 || !table.slots[1].pixels) return 5;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Bitmaps together stay within the budget: one that would pass it is
// refused like an allocation the system refuses, and room freed is room
// again. The same holds for the service the image calls.
TEST_F(BitmapAllocation, BitmapsBeyondTheBudgetAreRefused) {
  BitmapTable& table = runtime().graphics.bitmaps;
  const size_t one = size_t{1000} * 1000 * BYTES_PER_PIXEL;
  MemoryBudget& budget = runtime().machine.budget;
  budget.set_limit(budget.used() + 3 * one);
  struct Step {
    const char* what;
    bool free_first;  // free bitmap 2 before creating
    bool created;
  };
  const Step steps[] = {
      {"first", false, true},   {"second", false, true},           {"third: the budget is full", false, true},
      {"fourth", false, false}, {"after freeing one", true, true}, {"fifth", false, false}};
  for (const Step& s : steps) {
    if (s.free_first) bitmap_free(table, 2);
    regs().set_w(0x8E, 1000);
    regs().set_w(0x8C, 1000);
    call(SVC_BITMAP_CREATE);
    EXPECT_EQ(regs().d(0x3C) != BITMAP_TABLE_FULL, s.created) << s.what;
  }
  EXPECT_LE(budget.used(), budget.limit());
  // A bitmap with no pixels costs nothing and is still made.
  EXPECT_NE(bitmap_create(table, 0, 10), BITMAP_TABLE_FULL);
}

// With the machine's own budget, a game cannot hold 99 bitmaps of the
// largest size (2 GiB each): creation stops where the budget does.
TEST_F(BitmapAllocation, TheMachineBudgetStopsMaximumSizeBitmaps) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer allocators handle gigabyte allocations differently";
  BitmapTable& table = runtime().graphics.bitmaps;
  const size_t largest = size_t{MAX_BITMAP_WIDTH} * BYTES_PER_PIXEL * MAX_BITMAP_HEIGHT;
  size_t made = 0;
  while (bitmap_create(table, MAX_BITMAP_WIDTH, MAX_BITMAP_HEIGHT) != BITMAP_TABLE_FULL) ++made;
  EXPECT_LT(made, MAX_BITMAPS - 1u);
  EXPECT_LE(runtime().machine.budget.used(), machine_memory_budget());
  EXPECT_GT(runtime().machine.budget.used() + largest, machine_memory_budget());
  EXPECT_NE(bitmap_create(table, 64, 64), BITMAP_TABLE_FULL);
}

}  // namespace
}  // namespace orva
