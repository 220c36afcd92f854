// The graphics rows of the service table: bitmaps, drawing, blits, colour
// effects (services 32..38, 41, 45, 48..56, 85..87, 90..94).
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows graphics_service_rows();

}  // namespace orva
