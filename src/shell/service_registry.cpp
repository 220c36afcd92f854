#include "shell/service_registry.h"

#include "audio/sound_services.h"
#include "files/file_services.h"
#include "graphics/graphics_services.h"
#include "graphics/picture_services.h"
#include "graphics/print_services.h"
#include "graphics/system_text_services.h"
#include "graphics/text_services.h"
#include "services/clock_services.h"
#include "dispatch/dispatcher.h"
#include "services/host_info_services.h"
#include "services/memory_blocks.h"
#include "services/settings_services.h"
#include "services/string_services.h"
#include "shell/game_timers.h"
#include "shell/window_services.h"

namespace orva {

void build_service_table(ServiceTable& table) {
  table = ServiceTable{};
  register_dispatch_services(table);
  register_memory_block_services(table);
  register_string_services(table);
  register_clock_services(table);
  register_host_info_services(table);
  register_settings_services(table);
  register_file_services(table);
  register_graphics_services(table);
  register_text_services(table);
  register_picture_services(table);
  register_system_text_services(table);
  register_print_services(table);
  register_timer_services(table);
  register_sound_services(table);
  register_window_services(table);
}

}  // namespace orva
