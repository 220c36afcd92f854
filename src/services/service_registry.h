// Fills the service table with the rows of every subsystem.
#pragma once

#include "services/service_table.h"

namespace orva {

void build_service_table(ServiceTable& table);

}  // namespace orva
