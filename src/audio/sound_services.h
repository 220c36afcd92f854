// Services 64 to 67: sound effects and music.
#pragma once

#include "dispatch/service_table.h"

namespace orva {

void register_sound_services(ServiceTable& table);

}  // namespace orva
