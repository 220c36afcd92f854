// State of the settings text held in memory and its cursor.
#pragma once

namespace orva {

struct SettingsText {};

}  // namespace orva
