// Kept apart from assembled_program.cpp so that tests which only assemble and
// load do not need the instruction loop.
#include "assembled_program.h"

namespace orva::test {

ExecResult run_at(Machine& m, uint32_t address, uint64_t budget) {
  m.regs.set_d(reg::PC, address);
  return vm_execute_bounded(m, budget);
}

}  // namespace orva::test
