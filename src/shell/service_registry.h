// Fills the service table with the rows of every subsystem. The shell is
// the one place that knows every subsystem, so the table is composed here.
#pragma once

#include <span>

#include "dispatch/service_table.h"

namespace orva {

// The rows of every subsystem, one group per subsystem.
std::span<const ServiceRows> service_row_groups();

void build_service_table(ServiceTable& table);

}  // namespace orva
