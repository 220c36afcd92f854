// The service call (opcode 250): runs service n of the runtime's service
// table on the VM thread, inside the current run, and returns. Service 98
// (host_extended) dispatches once more on B[EF] to the extended rows.
#pragma once

#include <cstdint>

#include "dispatch/service_row.h"

namespace orva {

struct Runtime;
class Machine;

// Numbers above 109 and rows with no operation return at once, touching no
// register and no memory.
void dispatch_service(Runtime& rt, uint8_t n);

// Service 98: runs the extended row named by B[EF]; rows with no operation
// do nothing.
void host_extended(Runtime& rt);

// Image version tests, read from the image header in VM memory at the time of
// the call (major byte at VM address 6, minor byte at 7).
// Old image: bits 1 to 6 of the major byte are all 0 (major 0 or 1).
bool is_old_image(const Machine& m);
// Frame image: version 2.2 and later (the major byte with bit 7 cleared).
bool is_frame_image(const Machine& m);

// Row 98 itself, host_extended sub-service 90 and the numbers below 110
// that do nothing.
ServiceRows dispatch_service_rows();

}  // namespace orva
