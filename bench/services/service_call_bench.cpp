// A service call as opcode 250 makes it: the table's function pointer and a
// handler that reads its arguments and writes its results through its row's
// parameters. Short operations, so that the call itself shows.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dispatch/dispatcher.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_table.h"
#include "shell/owned_runtime.h"
#include "shell/service_registry.h"

namespace orva {
namespace {

struct CallWorld {
  OwnedRuntime rt;
  CallWorld() {
    if (!rt.machine.memory.allocate(0x10000)) std::abort();
    rt.machine.blocks.attach_vm_memory(&rt.machine.memory);
    build_service_table(rt.services);
    std::memcpy(rt.machine.memory.at(0x1000), "a short text", 13);
    rt.machine.regs.set_d(0x3C, 0x1000);
    rt.machine.regs.set_d(0x38, 0x2000);
    rt.machine.regs.set_d(0x34, 4);
  }
};

void BM_ServiceCall(benchmark::State& state) {
  CallWorld w;
  const auto n = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) {
    dispatch_service(w.rt, n);
    benchmark::DoNotOptimize(w.rt.machine.regs.data());
  }
}
BENCHMARK(BM_ServiceCall)
    ->ArgName("svc")
    ->Arg(SVC_STR_LENGTH_VM)
    ->Arg(SVC_MEM_COMPARE_VM)
    ->Arg(SVC_STR_COMPARE)
    ->Arg(SVC_RGB_TO_HSV);

void BM_HostExtendedCall(benchmark::State& state) {
  CallWorld w;
  w.rt.machine.regs.set_b(0xEF, HX_MATH_SIN);
  for (auto _ : state) {
    w.rt.machine.regs.set_g(0xA8, 0.5);
    dispatch_service(w.rt, SVC_HOST_EXTENDED);
    benchmark::DoNotOptimize(w.rt.machine.regs.data());
  }
}
BENCHMARK(BM_HostExtendedCall);

}  // namespace
}  // namespace orva
