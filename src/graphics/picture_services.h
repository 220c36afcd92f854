// The picture services: BMP load (39), BMP load with key points (40),
// picture load, BMP then JPEG (84), and BMP save (95).
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows picture_service_rows();

}  // namespace orva
