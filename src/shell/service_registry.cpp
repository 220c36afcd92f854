/*
 * Collects the service rows that the subsystems supply through functions of their own and loads
 * them into one table. build_service_table walks the groups that service_row_groups returns, so a
 * further subsystem is registered by adding its row function to that one list.
 */
#include "shell/service_registry.h"

#include "audio/sound_services.h"
#include "dispatch/dispatcher.h"
#include "files/file_services.h"
#include "graphics/graphics_services.h"
#include "graphics/picture_services.h"
#include "graphics/print_services.h"
#include "graphics/system_text_services.h"
#include "graphics/text_services.h"
#include "services/clock_services.h"
#include "services/host_info_services.h"
#include "services/memory_blocks.h"
#include "services/settings_services.h"
#include "services/string_services.h"
#include "shell/game_timers.h"
#include "shell/window_services.h"

namespace orva {

std::span<const ServiceRows> service_row_groups() {
  // Built on the first call and kept until the process ends, so the returned span stays valid for
  // callers.
  static const ServiceRows groups[] = {dispatch_service_rows(),  memory_block_service_rows(), string_service_rows(),
                                       vm_string_service_rows(), newline_service_rows(),      clock_service_rows(),
                                       host_info_service_rows(), settings_service_rows(),     file_service_rows(),
                                       timer_service_rows(),     sound_service_rows(),        window_service_rows(),
                                       print_service_rows(),     system_text_service_rows(),  graphics_service_rows(),
                                       text_service_rows(),      picture_service_rows()};
  return groups;
}

void build_service_table(ServiceTable& table) {
  // Starting from an empty table keeps a repeated call from adding the same rows twice.
  table = ServiceTable{};
  for (ServiceRows rows : service_row_groups()) table.add(rows);
}

}  // namespace orva
