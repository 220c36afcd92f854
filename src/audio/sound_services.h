// Services 64 to 67: sound effects and music.
#pragma once

#include "dispatch/service_row.h"

namespace orva {

ServiceRows sound_service_rows();

}  // namespace orva
