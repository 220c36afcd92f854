// The image's file and folder services: 0..10, 88 and 89.
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows file_service_rows();

}  // namespace orva
