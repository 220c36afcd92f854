// The settings sub-services 100..117 of host_extended.
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows settings_service_rows();

}  // namespace orva
