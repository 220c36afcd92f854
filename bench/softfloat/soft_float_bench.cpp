// Nanoseconds per call of each software single-precision routine, next to the
// host's own instruction on the same operands. Operands cycle through a table
// of varied values so that nothing can be folded at compile time.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "vm/soft_float.h"

namespace {

// Times software single-precision routines, which take and return floats as uint32_t bit patterns,
// against the host's float arithmetic. Both sides walk one shared operand table, filled from a
// fixed seed so that every run sees the same values. The soft loops index the patterns directly,
// while host_binary first converts them to float vectors, outside the timed loop.
constexpr size_t TABLE_SIZE = 4096;  // a power of two

// Finite operands: mostly ordinary magnitudes, a few subnormals, both signs.
// Square roots get the magnitudes only.
struct Operands {
  std::vector<uint32_t> a, b, positive;
  Operands() {
    std::mt19937 rng(12345);
    auto pattern = [&] {
      const uint32_t sign = (rng() & 1) << 31;
      // About one pattern in 64 gets exponent field 0, a subnormal; the rest get 100 to 154, a
      // scale of 2^-27 to 2^27 with the bias of 127. Field 255 never occurs, so no operand is an
      // infinity or NaN.
      const uint32_t exponent = rng() % 64 == 0 ? 0 : 100 + rng() % 55;
      return sign | exponent << 23 | (rng() & 0x7FFFFF);
    };
    for (size_t i = 0; i < TABLE_SIZE; ++i) {
      uint32_t x = pattern(), y = pattern();
      // A zero of either sign becomes 1.0, so no division has a zero divisor.
      if ((x & 0x7FFFFFFF) == 0) x = 0x3F800000;
      if ((y & 0x7FFFFFFF) == 0) y = 0x3F800000;
      a.push_back(x);
      b.push_back(y);
      positive.push_back(x & 0x7FFFFFFF);
    }
  }
};

const Operands& operands() {
  // Built on the first call, which each benchmark makes before its timed loop.
  static const Operands ops;
  return ops;
}

template <uint32_t (*Op)(uint32_t, uint32_t)>
void BM_Soft(benchmark::State& state) {
  const Operands& ops = operands();
  size_t i = 0;
  for (auto _ : state) {
    uint32_t r = Op(ops.a[i], ops.b[i]);
    benchmark::DoNotOptimize(r);
    // The mask wraps the index only because the size is a power of two: 4095 + 1 = 4096, and 4096
    // & 4095 = 0.
    i = (i + 1) & (TABLE_SIZE - 1);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

template <typename HostOp>
void host_binary(benchmark::State& state, HostOp op) {
  const Operands& ops = operands();
  std::vector<float> a, b;
  for (size_t k = 0; k < TABLE_SIZE; ++k) {
    a.push_back(std::bit_cast<float>(ops.a[k]));
    b.push_back(std::bit_cast<float>(ops.b[k]));
  }
  size_t i = 0;
  for (auto _ : state) {
    float x = a[i], y = b[i];
    // Hides the operand values from the compiler, so op has to be computed in every pass.
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    float r = op(x, y);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (TABLE_SIZE - 1);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Gives the one-operand negation the two-operand signature that BM_Soft's template parameter
// requires.
uint32_t soft_neg2(uint32_t a, uint32_t) { return orva::soft_neg(a); }

void BM_SoftSqrt(benchmark::State& state) {
  const Operands& ops = operands();
  size_t i = 0;
  for (auto _ : state) {
    uint32_t r = orva::soft_sqrt(ops.positive[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (TABLE_SIZE - 1);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_HostAdd(benchmark::State& s) {
  host_binary(s, [](float x, float y) { return x + y; });
}
void BM_HostSub(benchmark::State& s) {
  host_binary(s, [](float x, float y) { return x - y; });
}
void BM_HostMul(benchmark::State& s) {
  host_binary(s, [](float x, float y) { return x * y; });
}
void BM_HostDiv(benchmark::State& s) {
  host_binary(s, [](float x, float y) { return x / y; });
}
void BM_HostNeg(benchmark::State& s) {
  host_binary(s, [](float x, float) { return -x; });
}
void BM_HostSqrt(benchmark::State& s) {
  // fabs clears the sign, which yields the same inputs as ops.positive.
  host_binary(s, [](float x, float) { return std::sqrt(std::fabs(x)); });
}

}  // namespace

BENCHMARK(BM_Soft<orva::soft_add>)->Name("soft_add");
BENCHMARK(BM_HostAdd)->Name("host_add");
BENCHMARK(BM_Soft<orva::soft_sub>)->Name("soft_sub");
BENCHMARK(BM_HostSub)->Name("host_sub");
BENCHMARK(BM_Soft<orva::soft_mul>)->Name("soft_mul");
BENCHMARK(BM_HostMul)->Name("host_mul");
BENCHMARK(BM_Soft<orva::soft_div>)->Name("soft_div");
BENCHMARK(BM_HostDiv)->Name("host_div");
BENCHMARK(BM_Soft<soft_neg2>)->Name("soft_neg");
BENCHMARK(BM_HostNeg)->Name("host_neg");
BENCHMARK(BM_SoftSqrt)->Name("soft_sqrt");
BENCHMARK(BM_HostSqrt)->Name("host_sqrt");
