// The runtime: one record that holds every subsystem's state. Services receive
// it and use the parts their subsystem owns.
#pragma once

#include "audio/audio_state.h"
#include "files/file_system.h"
#include "graphics/graphics_state.h"
#include "graphics/print_state.h"
#include "graphics/system_text_state.h"
#include "graphics/text_state.h"
#include "runtime/host_service_state.h"
#include "dispatch/service_table.h"
#include "services/settings_text.h"
#include "shell/game_timers.h"
#include "shell/presentation.h"
#include "shell/shell_state.h"
#include "shell/window_state.h"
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
  TextState text;  // bitmap fonts and the text style
  SystemTextState system_text;  // text in system fonts
  PrintState print;
  AudioState audio;
  ServiceTable services;
  Presentation presentation;
  TimerState timers;
  WindowState window;  // frame requests, title, screen changes from the window
  // Set up by the sound system: checks on every tick whether the music ended.
  void (*music_end_check)(Runtime&) = nullptr;
  // Set up by the sound system: stops the music at termination.
  void (*stop_music)(Runtime&) = nullptr;
  HostServiceState host_services;
  Platform* platform = nullptr;
};

}  // namespace orva
