// The string and memory services, each written once and reached by two rows:
// on far addresses (21..29, 69, 70; first operand far (B[EF], D[3C]), second
// far (B[EE], D[38])) and on VM addresses (99..109; VM D[3C] and VM D[38]);
// and append_newline (74).
#pragma once

#include "dispatch/service_row.h"

namespace orva {

// The far-address form (21..29, 69, 70), the VM-address form (99..109) and
// service 74.
ServiceRows string_service_rows();
ServiceRows vm_string_service_rows();
ServiceRows newline_service_rows();

}  // namespace orva
