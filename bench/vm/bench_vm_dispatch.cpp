// Instruction-loop speed: three programs, each beside the same work written in
// plain C++. Every VM case reports VM instructions per second and its time
// relative to the native version measured in the same process (x_native).
//   register loop  add, xor, decrement, branch
//   fibonacci      recursive calls and returns with pushes and pops
//   load/store     a read-modify-write pass over VM memory
// and the same multiply-add loop three ways: on float registers, on the
// FloatStack and on the DoubleStack (x_float_registers: time relative to the
// float-register loop; every loop's result bits are checked against C++).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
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
  Emitter& d64(uint64_t v) { return d32(static_cast<uint32_t>(v)).d32(static_cast<uint32_t>(v >> 32)); }
  Emitter& regs(uint8_t lo, uint8_t hi) { return w(static_cast<uint16_t>(hi << 8 | lo)); }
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
  e.op(147, 0x40);         // recurse: push n
  e.op(138, 0x40);         // n - 1
  e.op(251, 0).d32(FIB);   // fib(n - 1)
  e.op(150, 0x40);         // pop n
  e.op(147, 0x44);         // push fib(n - 1)
  e.op(206, 0x40).d32(2);  // n - 2
  e.op(251, 0).d32(FIB);   // fib(n - 2)
  e.op(150, 0x48);         // pop fib(n - 1)
  e.op(17, 0x44).w(0x48);  // sum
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

// x = x * a + b, LOOP_COUNT times, in three forms. Single: F[40] = x,
// F[44] = a, F[48] = b; double: Q[40] = x, Q[50] = a, Q[58] = b. D[4C] counts.
constexpr float FLOAT_A = 0.999f, FLOAT_B = 0.0013f;
constexpr double DOUBLE_A = 0.999, DOUBLE_B = 0.0013;

void emit_float_register_loop(Machine& m) {
  Emitter e{m, CODE};
  e.op(188, 0x40).d32(std::bit_cast<uint32_t>(1.0f)).op(188, 0x44).d32(std::bit_cast<uint32_t>(FLOAT_A));
  e.op(188, 0x48).d32(std::bit_cast<uint32_t>(FLOAT_B)).op(188, 0x4C).d32(LOOP_COUNT);
  e.op(254, 115).regs(0x40, 0x44);  // loop: mul.f r40, r44
  e.op(254, 113).regs(0x40, 0x48);  // add.f r40, r48
  e.op(138, 0x4C);
  e.op(235, 0xFA);  // back 6 words to loop
  e.op(254, 3);
}

// The stack forms: push x, push a, multiply, push b, add, pop x.
void emit_stack_loop(Machine& m, bool doubles) {
  Emitter e{m, CODE};
  const uint8_t push = doubles ? 221 : 125, pop = doubles ? 229 : 133;
  const uint8_t mul = doubles ? 234 : 138, add = doubles ? 232 : 136;
  const uint16_t x = 0x40, a = doubles ? 0x50 : 0x44, b = doubles ? 0x58 : 0x48;
  if (doubles) {
    e.op(255, 60).w(x).d64(std::bit_cast<uint64_t>(1.0));
    e.op(255, 60).w(a).d64(std::bit_cast<uint64_t>(DOUBLE_A));
    e.op(255, 60).w(b).d64(std::bit_cast<uint64_t>(DOUBLE_B));
  } else {
    e.op(188, 0x40).d32(std::bit_cast<uint32_t>(1.0f)).op(188, 0x44).d32(std::bit_cast<uint32_t>(FLOAT_A));
    e.op(188, 0x48).d32(std::bit_cast<uint32_t>(FLOAT_B));
  }
  e.op(188, 0x4C).d32(LOOP_COUNT);
  e.op(254, push).w(x);  // loop:
  e.op(254, push).w(a);
  e.op(254, mul);
  e.op(254, push).w(b);
  e.op(254, add);
  e.op(254, pop).w(x);
  e.op(138, 0x4C);
  e.op(235, 0xF4);  // back 12 words to loop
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
F native_multiply_add() {
  const F a = sizeof(F) == 4 ? FLOAT_A : DOUBLE_A, b = sizeof(F) == 4 ? FLOAT_B : DOUBLE_B;
  F x = 1;
  for (uint32_t n = 0; n < LOOP_COUNT; ++n) {
    x = x * a + b;
    benchmark::DoNotOptimize(x);
  }
  return x;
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
// `check` sees the machine after the counting run and tells whether its
// result is the native one. Returns the best seconds per VM run.
template <typename Emit, typename Native, typename Check>
double run_vm_case(benchmark::State& state, Emit emit, Native native, Check check) {
  auto m = make_machine();
  emit(*m);
  m->regs.set_d(reg::PC, CODE);
  const uint64_t instructions = vm_execute_bounded(*m, ~uint64_t{0}).instructions;
  if (!check(*m)) state.SkipWithError("the VM's result differs from the native one");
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
  state.counters["vm_instructions_per_second"] = benchmark::Counter(
      static_cast<double>(instructions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["instructions"] = static_cast<double>(instructions);
  state.counters["native_ns"] = native_best * 1e9;
  state.counters["vm_ns"] = vm_best * 1e9;
  state.counters["x_native"] = vm_best / native_best;
  return vm_best;
}
template <typename Emit, typename Native>
double run_vm_case(benchmark::State& state, Emit emit, Native native) {
  return run_vm_case(state, emit, native, [](const Machine&) { return true; });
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

// The float-register loop's best time, for the stack loops' ratio (the
// benchmarks run in the order they are registered).
double float_register_seconds = 0;

bool float_result_matches(const Machine& m) {
  return m.regs.d(0x40) == std::bit_cast<uint32_t>(native_multiply_add<float>());
}
bool double_result_matches(const Machine& m) {
  return m.regs.q(0x40) == std::bit_cast<uint64_t>(native_multiply_add<double>());
}

void BM_FloatRegisters_VM(benchmark::State& state) {
  float_register_seconds = run_vm_case(
      state, emit_float_register_loop, [] { benchmark::DoNotOptimize(native_multiply_add<float>()); },
      float_result_matches);
}
template <bool DOUBLES>
void BM_Stack_VM(benchmark::State& state) {
  using F = std::conditional_t<DOUBLES, double, float>;
  const double seconds = run_vm_case(
      state, [](Machine& m) { emit_stack_loop(m, DOUBLES); },
      [] { benchmark::DoNotOptimize(native_multiply_add<F>()); },
      DOUBLES ? double_result_matches : float_result_matches);
  if (float_register_seconds > 0) state.counters["x_float_registers"] = seconds / float_register_seconds;
}

BENCHMARK(BM_RegisterLoop_VM);
BENCHMARK(BM_RegisterLoop_Native);
BENCHMARK(BM_Fibonacci_VM);
BENCHMARK(BM_Fibonacci_Native);
BENCHMARK(BM_LoadStore_VM);
BENCHMARK(BM_LoadStore_Native);
BENCHMARK(BM_FloatRegisters_VM);
BENCHMARK_TEMPLATE(BM_Stack_VM, false)->Name("BM_FloatStack_VM");
BENCHMARK_TEMPLATE(BM_Stack_VM, true)->Name("BM_DoubleStack_VM");

}  // namespace
}  // namespace orva
