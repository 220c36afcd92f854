#include "dispatch/dispatcher.h"

#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

constexpr uint32_t SUB_SERVICE = 0xEF;  // B[EF]
constexpr uint32_t TEXT = 0x3C;         // SEG0:D[3C]

uint8_t header_byte(const Machine& m, uint32_t address) {
  const HostBytes b = block_bytes(m, 0, address);
  return b.empty() ? 0 : b.data[0];
}

// Sub-service 90 is reserved: it reports 0 in D[40] and stores a 32-bit 0 at
// text + 4 (cut to the bytes inside the SEG0 block).
void reserved_90(Runtime& rt) {
  Machine& m = rt.machine;
  m.regs.set_d(reg::RESULT32, 0);
  const HostBytes word = bytes_after(seg0_bytes(m, TEXT), 4);
  if (!word.empty()) std::memset(word.data, 0, std::min<uint64_t>(word.size, 4));
}

}  // namespace

void dispatch_service(Runtime& rt, uint8_t n) {
  if (n > ServiceTable::MAX_SERVICE) return;
  if (ServiceFn fn = rt.services.services[n]) fn(rt);
}

void host_extended(Runtime& rt) {
  if (ServiceFn fn = rt.services.extended[rt.machine.regs.b(SUB_SERVICE)]) fn(rt);
}

bool is_old_image(const Machine& m) {
  return (header_byte(m, VERSION_MAJOR_ADDRESS) & 0x7E) == 0;
}

bool is_frame_image(const Machine& m) {
  const uint8_t major = header_byte(m, VERSION_MAJOR_ADDRESS) & 0x7F;
  const uint8_t minor = header_byte(m, VERSION_MINOR_ADDRESS);
  return major > 2 || (major == 2 && minor > 1);
}

void register_dispatch_services(ServiceTable& table) {
  table.set(SVC_HOST_EXTENDED, host_extended);
  table.set_extended(HX_RESERVED_90, reserved_90);
}

}  // namespace orva
