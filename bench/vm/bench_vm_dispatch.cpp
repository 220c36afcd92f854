// Instruction-loop speed: three programs, each beside the same work written in
// plain C++. Every VM case reports VM instructions per second and its time
// relative to the native version measured in the same process (x_native).
//   register loop  add, xor, decrement, branch
//   fibonacci      recursive calls and returns with pushes and pops
//   load/store     a read-modify-write pass over VM memory
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "vm/machine.h"

namespace orva {
namespace {

constexpr uint32_t MEMORY = 0x100000;
constexpr uint32_t CODE = 0x1000;
constexpr uint32_t ARRAY = 0x10000;
constexpr uint32_t ARRAY_WORDS = 4096;
constexpr uint32_t LOOP_COUNT = 100000;
constexpr uint32_t FIB_N = 20;

struct Emitter {
  Machine& m;
  uint32_t at;
  Emitter& w(uint16_t v) {
    m.memory.store<uint16_t>(at, v);
    at += 2;
    return *this;
  }
  Emitter& op(uint8_t opcode, uint8_t low = 0) { return w(static_cast<uint16_t>(opcode << 8 | low)); }
  Emitter& d32(uint32_t v) { return w(static_cast<uint16_t>(v)).w(static_cast<uint16_t>(v >> 16)); }
};

std::unique_ptr<Machine> make_machine() {
  auto m = std::make_unique<Machine>();
  m->memory.allocate(MEMORY);
  m->blocks.attach_vm_memory(&m->memory);
  m->memory.at(VERSION_MAJOR_ADDRESS)[0] = 5;
  m->regs.set_d(reg::SP, 0x80000);
  m->regs.set_d(reg::FP, 0x80000);
  return m;
}

// r40 += r44; r48 ^= r40; r4C -= 1; loop while not zero.
void emit_register_loop(Machine& m) {
  Emitter e{m, CODE};
  e.op(188, 0x40).d32(1).op(188, 0x44).d32(3).op(188, 0x48).d32(0).op(188, 0x4C).d32(LOOP_COUNT);
  e.op(17, 0x40).w(0x44);  // loop:
  e.op(38, 0x48).w(0x40);
  e.op(138, 0x4C);
  e.op(235, 0xFA);  // back 6 words to loop
  e.op(254, 3);
}

// fib(D[40]) -> D[44], recursively.
void emit_fibonacci(Machine& m) {
  constexpr uint32_t FIB = CODE + 0x100;
  Emitter e{m, CODE};
  e.op(188, 0x40).d32(FIB_N).op(251, 0).d32(FIB).op(254, 3);
  e.at = FIB;
  e.op(227, 0x40).d32(2);  // cmp.d r40, 2
  e.op(242, 3);            // n >= 2: recurse
  e.op(50, 0x44).w(0x40);  // fib = n
  e.op(253);
  e.op(147, 0x40);            // recurse: push n
  e.op(138, 0x40);            // n - 1
  e.op(251, 0).d32(FIB);      // fib(n - 1)
  e.op(150, 0x40);            // pop n
  e.op(147, 0x44);            // push fib(n - 1)
  e.op(206, 0x40).d32(2);     // n - 2
  e.op(251, 0).d32(FIB);      // fib(n - 2)
  e.op(150, 0x48);            // pop fib(n - 1)
  e.op(17, 0x44).w(0x48);     // sum
  e.op(253);
}

// M32[p] += 3 for each word of the array, p advancing by 4.
void emit_load_store(Machine& m) {
  Emitter e{m, CODE};
  e.op(188, 0x40).d32(ARRAY).op(188, 0x48).d32(3).op(188, 0x4C).d32(ARRAY_WORDS);
  e.op(58, 0x44).w(0x40);  // loop: ld.d r44, [r40]
  e.op(17, 0x44).w(0x48);
  e.op(82, 0x44).w(0x40);  // st.d r44, [r40]+
  e.op(138, 0x4C);
  e.op(235, 0xF8);  // back 8 words
  e.op(254, 3);
}

// ---- native versions ----

uint32_t native_register_loop() {
  uint32_t a = 1, b = 3, c = 0, n = LOOP_COUNT;
  do {
    a += b;
    c ^= a;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(c);
  } while (--n);
  return c;
}

[[gnu::noinline]] uint32_t native_fib(uint32_t n) { return n < 2 ? n : native_fib(n - 1) + native_fib(n - 2); }
uint32_t native_fib_opaque() {
  uint32_t n = FIB_N;
  benchmark::DoNotOptimize(n);  // keeps the compiler from folding the whole call
  return native_fib(n);
}

void native_load_store(uint32_t* p) {
  for (uint32_t i = 0; i < ARRAY_WORDS; ++i) {
    p[i] += 3;
    benchmark::DoNotOptimize(p[i]);
  }
}

template <typename F>
double seconds_per_call(F&& f) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  int calls = 0;
  do {
    f();
    ++calls;
  } while (clock::now() - start < std::chrono::milliseconds(10));
  return std::chrono::duration<double>(clock::now() - start).count() / calls;
}

// Runs the program once bounded to count its instructions, then unbounded
// under the timer. The ratio to native takes the best of several alternating
// rounds of both, so that load on the machine affects both sides alike.
template <typename Emit, typename Native>
void run_vm_case(benchmark::State& state, Emit emit, Native native) {
  auto m = make_machine();
  emit(*m);
  m->regs.set_d(reg::PC, CODE);
  const uint64_t instructions = vm_execute_bounded(*m, ~uint64_t{0}).instructions;
  auto run_vm = [&] {
    m->regs.set_d(reg::PC, CODE);
    benchmark::DoNotOptimize(vm_execute(*m));
  };
  for (auto _ : state) run_vm();

  double vm_best = 1e30, native_best = 1e30;
  for (int round = 0; round < 7; ++round) {
    vm_best = std::min(vm_best, seconds_per_call(run_vm));
    native_best = std::min(native_best, seconds_per_call(native));
  }
  state.counters["vm_instructions_per_second"] =
      benchmark::Counter(static_cast<double>(instructions) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["instructions"] = static_cast<double>(instructions);
  state.counters["native_ns"] = native_best * 1e9;
  state.counters["vm_ns"] = vm_best * 1e9;
  state.counters["x_native"] = vm_best / native_best;
}

void BM_RegisterLoop_VM(benchmark::State& state) {
  run_vm_case(state, emit_register_loop, [] { benchmark::DoNotOptimize(native_register_loop()); });
}
void BM_RegisterLoop_Native(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(native_register_loop());
}

void BM_Fibonacci_VM(benchmark::State& state) {
  run_vm_case(state, emit_fibonacci, [] { benchmark::DoNotOptimize(native_fib_opaque()); });
}
void BM_Fibonacci_Native(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(native_fib_opaque());
}

std::vector<uint32_t> native_array(ARRAY_WORDS);
void BM_LoadStore_VM(benchmark::State& state) {
  run_vm_case(state, emit_load_store, [] { native_load_store(native_array.data()); });
}
void BM_LoadStore_Native(benchmark::State& state) {
  for (auto _ : state) native_load_store(native_array.data());
}

BENCHMARK(BM_RegisterLoop_VM);
BENCHMARK(BM_RegisterLoop_Native);
BENCHMARK(BM_Fibonacci_VM);
BENCHMARK(BM_Fibonacci_Native);
BENCHMARK(BM_LoadStore_VM);
BENCHMARK(BM_LoadStore_Native);

}  // namespace
}  // namespace orva
