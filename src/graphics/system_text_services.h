// The system-font text rows of host_extended (service 98): system_text_init
// (30), system_text_release (31) and draw_system_text (32).
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows system_text_service_rows();

}  // namespace orva
