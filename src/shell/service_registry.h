// Fills the service table with the rows of every subsystem. The shell is
// the one place that knows every subsystem, so the table is composed here.
#pragma once

#include "dispatch/service_table.h"

namespace orva {

void build_service_table(ServiceTable& table);

}  // namespace orva
