// One memory budget for everything a game holds: its image's declared
// areas, its memory blocks and its bitmaps. A request past the budget is
// refused like an allocation the system refuses (a refused block is named
// once on standard error), and what the game is given costs resident memory
// only as it is touched: a huge zero area costs nothing, a flood of blocks
// stops at the budget, whatever the address space would still allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "address_space_limit.h"
#include "dispatch/service_numbers.h"
#include "graphics/bitmap.h"
#include "support/runtime_fixture.h"
#include "vm/image_loader.h"

namespace orva {
namespace {

using test::SANITIZED;
using test::with_address_space_limit;

constexpr size_t MiB = size_t{1} << 20;

size_t resident_bytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

class MemoryBudgetTest : public test::RuntimeFixture {};

// The image's areas, the blocks and the bitmaps draw on one budget: what
// one holds, the others cannot have, and what is given back is there again.
TEST_F(MemoryBudgetTest, ImageBlocksAndBitmapsShareOneBudget) {
  MemoryBudget& budget = machine().budget;
  budget.set_limit(256 * MiB);
  ASSERT_EQ(load_image_bytes(machine(), header_only_image(128 * MiB, 64 * 1024)), LoadStatus::Ok);
  BitmapTable& bitmaps = runtime().graphics.bitmaps;
  const size_t screen = budget.used() - (128 * MiB + 64 * 1024 + IMAGE_HEADER_SIZE);

  ::testing::internal::CaptureStderr();
  const uint32_t first = call_block_alloc(64 * MiB);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(call_block_alloc(64 * MiB), 0u) << "the image and one block leave less than 64 MiB";
  EXPECT_EQ(call_block_alloc(0xFFFFFFFF), 0u);
  EXPECT_EQ(call_block_alloc(0x7FFFFFFF), 0u);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("orva: a memory block of 67108864 bytes was refused", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  EXPECT_EQ(bitmap_create(bitmaps, 4096, 4096), BITMAP_TABLE_FULL) << "64 MiB of pixels do not fit beside them";
  const uint32_t bitmap = bitmap_create(bitmaps, 2048, 2048);
  EXPECT_NE(bitmap, BITMAP_TABLE_FULL) << "16 MiB do";
  EXPECT_EQ(budget.used(), 128 * MiB + 64 * 1024 + IMAGE_HEADER_SIZE + screen + 64 * MiB + 16 * MiB);

  call_block_free(first);
  bitmap_free(bitmaps, bitmap);
  EXPECT_NE(call_block_alloc(64 * MiB), 0u) << "freed room is room again";

  // A later image's areas replace the earlier one's; they are refused when
  // they do not fit beside what the game holds.
  EXPECT_EQ(load_image_bytes(machine(), header_only_image(200 * MiB, 0)), LoadStatus::NoMemory);
  EXPECT_EQ(load_image_bytes(machine(), header_only_image(150 * MiB, 0)), LoadStatus::Ok);
}

// A zero area of 768 MiB reads as zeros everywhere and makes nothing
// resident, also when an earlier image wrote where it lies.
TEST_F(MemoryBudgetTest, AHugeZeroAreaCostsNothingUntilTouched) {
  if (SANITIZED) GTEST_SKIP() << "an address-space limit starves the sanitizer's own mappings";
  Machine& m = machine();
  m.budget.set_limit(size_t{1} << 30);
  for (uint32_t at : {0x1000u, 0x100000u, 0x2FFFFFF0u}) m.memory.store<uint32_t>(at, 0xDEADBEEF);
  const int status = with_address_space_limit(256 * MiB, [&m]() -> int {
    const size_t before = resident_bytes();
    if (load_image_bytes(m, header_only_image(768 * MiB, 64 * 1024)) != LoadStatus::Ok) return 1;
    if (resident_bytes() > before + 16 * MiB) return 2;
    for (uint32_t at : {0x1000u, 0x100000u, 0x2FFFFFF0u, 0x30000010u}) {
      if (m.memory.load<uint32_t>(at) != 0) return 3;
    }
    if (load_image_bytes(m, header_only_image(0xF0000000u, 0)) != LoadStatus::NoMemory) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// A game that takes 64 MiB blocks and fills each, until it is refused: it
// gets what the budget holds and no more, though the address space would
// give it several times that.
TEST_F(MemoryBudgetTest, AFloodOfBlocksStopsAtTheBudget) {
  if (SANITIZED) GTEST_SKIP() << "an address-space limit starves the sanitizer's own mappings";
  machine().budget.set_limit(256 * MiB);
  const int status = with_address_space_limit(size_t{1} << 30, [this]() -> int {
    const size_t before = resident_bytes();
    int granted = 0;
    for (int i = 0; i < 16; ++i) {
      const uint32_t index = call_block_alloc(64 * MiB);
      if (index == 0) break;
      std::memset(machine().blocks.entry(index).data.get(), 0x5A, 64 * MiB);
      ++granted;
    }
    if (granted != 3) return 10 + granted;
    if (resident_bytes() > before + 256 * MiB + 16 * MiB) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orva
