// The unbudgeted instruction loop (vm_execute, with its decoded runs) against
// the budgeted loop: the input becomes a program drawn from the instruction
// table with registers and memory (vm/differential_machine.h); whenever the
// budgeted loop stops within its budget, both must leave the same machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vm/differential_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orva::differential;
  const Comparison c = compare_loops(state_from_bytes(data, size));
  if (!c.difference.empty()) {
    std::fprintf(stderr, "vm_execute differs from vm_execute_bounded: %s\n", c.difference.c_str());
    std::abort();
  }
  return 0;
}
