// The runtime: one record that holds every subsystem's state. Services receive
// it and use the parts their subsystem owns.
#pragma once

#include "audio/audio_state.h"
#include "files/file_system.h"
#include "graphics/graphics_state.h"
#include "services/service_table.h"
#include "services/settings_text.h"
#include "shell/shell_state.h"
#include "vm/machine.h"
#include "vm/vm_thread.h"

namespace orva {

class Platform;

struct Runtime {
  ShellState shell;
  Machine machine;
  VmThreadState vm;
  FileSystem files;
  SettingsText settings;
  GraphicsState graphics;
  AudioState audio;
  ServiceTable services;
  Platform* platform = nullptr;
};

}  // namespace orva
