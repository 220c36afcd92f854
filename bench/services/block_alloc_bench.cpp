// Filling the block table and emptying it again, lowest hole first: the worst
// case of the lowest-empty-entry search.
#include <benchmark/benchmark.h>

#include "services/memory_blocks.h"

namespace orva {
namespace {

void BM_FillAndEmptyBlockTable(benchmark::State& state) {
  const auto blocks = static_cast<uint32_t>(state.range(0));
  BlockTable table;
  table.set_count(1);
  for (auto _ : state) {
    for (uint32_t i = 0; i < blocks; ++i) benchmark::DoNotOptimize(block_alloc(table, 16));
    for (uint32_t i = 1; i <= blocks; ++i) block_free(table, i);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * blocks);
}
BENCHMARK(BM_FillAndEmptyBlockTable)->Arg(100)->Arg(1000)->Arg(BlockTable::MAX_BLOCKS - 1);

}  // namespace
}  // namespace orva
