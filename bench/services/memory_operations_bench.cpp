// The string and memory operations over buffers of the sizes images use
// them on (a line of text up to a screen-sized pixel run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "services/memory_operations.h"

namespace orva {
namespace {

// Times two fills, two string compares and a string copy at three sizes each and reports bytes per
// second. Buffers are set up before the timed loop, so only the operation itself is measured. The
// fills and the copy end each pass with ClobberMemory, which makes the compiler treat their stores
// as seen; the compares hand their result to DoNotOptimize to the same end.
void BM_MemFill16(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  // The spare byte lets the span start one byte in and still hold 2 * count bytes: count 16
  // allocates 33 and passes 32.
  std::vector<uint8_t> buffer(2 * count + 1);
  for (auto _ : state) {
    mem_fill16({buffer.data() + 1, buffer.size() - 1}, count, 0xBEEF);  // odd address
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * count);
}
BENCHMARK(BM_MemFill16)->Arg(16)->Arg(1024)->Arg(640 * 480);

void BM_MemFill32(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> buffer(4 * count);
  for (auto _ : state) {
    mem_fill32({buffer.data(), buffer.size()}, count, 0x1234);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * count);
}
BENCHMARK(BM_MemFill32)->Arg(16)->Arg(1024)->Arg(640 * 480);

void BM_StrCompare(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(length + 1, 'x'), b(length + 1, 'x');
  a[length] = b[length] = 0;
  // The only difference is the last character before the terminator, index 15 for length 16, so
  // length must be at least 1.
  b[length - 1] = 'y';
  for (auto _ : state) benchmark::DoNotOptimize(str_compare({a.data(), a.size()}, {b.data(), b.size()}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}
BENCHMARK(BM_StrCompare)->Arg(16)->Arg(1024)->Arg(65536);

void BM_StrCompareNocase(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  // Equal but for case, so no mismatch comes before the terminator.
  std::vector<uint8_t> a(length + 1, 'x'), b(length + 1, 'X');
  a[length] = b[length] = 0;
  for (auto _ : state) benchmark::DoNotOptimize(str_compare_nocase({a.data(), a.size()}, {b.data(), b.size()}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}
BENCHMARK(BM_StrCompareNocase)->Arg(16)->Arg(1024)->Arg(65536);

void BM_StrCopy(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> src(length + 1, 's'), dst(length + 1);
  src[length] = 0;
  for (auto _ : state) {
    str_copy({dst.data(), dst.size()}, {src.data(), src.size()});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}
BENCHMARK(BM_StrCopy)->Arg(16)->Arg(1024)->Arg(65536);

}  // namespace
}  // namespace orva
