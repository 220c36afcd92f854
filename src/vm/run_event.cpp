// Starting a run of the image for one event.
#include <cstdint>

#include "vm/machine.h"

namespace orva {
namespace {

// Wraps one event in a run: registers are set from the event and the image record, the machine
// executes, then FP and SP return to the record for the next event. Registers not set here keep
// their earlier values.
void prepare_run(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  RegisterFile& r = m.regs;
  r.set_d(reg::SEG0, 0);
  // The code doubles as a VM address: code 0x34 takes PC from bytes 0x34 to 0x37.
  r.set_d(reg::PC, m.memory.load<uint32_t>(code));
  r.set_d(reg::FP, m.image.saved_fp);
  r.set_d(reg::SP, m.image.saved_sp);
  r.set_w(reg::EVENT_CODE, code);
  r.set_d(reg::P1, static_cast<uint32_t>(p1));
  r.set_d(reg::P2, static_cast<uint32_t>(p2));
  r.set_d(reg::P3, static_cast<uint32_t>(p3));
}

void finish_run(Machine& m) {
  m.image.saved_fp = m.regs.d(reg::FP);
  m.image.saved_sp = m.regs.d(reg::SP);
}

}  // namespace

uint16_t vm_run_event(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  prepare_run(m, code, p1, p2, p3);
  const uint16_t result = vm_execute(m);
  finish_run(m);
  return result;
}

ExecResult vm_run_event_bounded(Machine& m, uint16_t code, int32_t p1, int32_t p2, int32_t p3,
                                uint64_t max_instructions) {
  prepare_run(m, code, p1, p2, p3);
  const ExecResult result = vm_execute_bounded(m, max_instructions);
  // An exhausted budget also saves FP and SP mid-run, and the next event starts from them with a
  // new PC.
  finish_run(m);
  return result;
}

}  // namespace orva
