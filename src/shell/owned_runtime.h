// A runtime together with every part of its state: the shell composes one
// of these for a run, and tests and benchmarks compose one for theirs.
#pragma once

#include "audio/audio_state.h"
#include "dispatch/service_table.h"
#include "files/file_system.h"
#include "graphics/bitmap_budget.h"
#include "graphics/graphics_state.h"
#include "graphics/print_state.h"
#include "graphics/system_text_state.h"
#include "graphics/text_state.h"
#include "runtime/runtime.h"
#include "services/settings_text.h"
#include "shell/game_timers.h"
#include "shell/presentation.h"
#include "shell/shell_state.h"
#include "shell/window_state.h"

namespace orva {

// The state the Runtime refers to, one member per part.
struct RuntimeParts {
  ShellState shell;
  FileSystem files;
  SettingsText settings;
  GraphicsState graphics;
  TextState text;
  SystemTextState system_text;
  PrintState print;
  AudioState audio;
  ServiceTable services;
  Presentation presentation;
  TimerState timers;
  WindowState window;
};

namespace detail {
// Holds the parts in a base listed before Runtime, so that they are built
// before the Runtime refers to them and outlive it.
struct RuntimePartsHolder {
  RuntimeParts parts;
};
}  // namespace detail

class OwnedRuntime : private detail::RuntimePartsHolder, public Runtime {
 public:
  // The bitmaps share the machine's memory budget with the image and the
  // memory blocks.
  OwnedRuntime() : Runtime(parts) { share_memory_budget(parts.graphics.bitmaps, machine.budget); }
};

}  // namespace orva
