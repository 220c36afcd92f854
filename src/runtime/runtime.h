// The runtime: the one context every service receives. It sits below every
// subsystem that keeps state in it, so it names their state types only by
// declaration and refers to state that lives elsewhere; whoever composes a
// runtime (the shell, a test) owns the parts and hands them to the
// constructor. A file that uses a part includes that part's own header.
#pragma once

#include "runtime/host_service_state.h"
#include "vm/machine.h"
#include "vm/vm_thread.h"

namespace orva {

struct AudioState;
struct FileSystem;
struct GraphicsState;
struct PrintState;
struct ServiceTable;
struct SettingsText;
struct SystemTextState;
struct TextState;
// The shell's part: only the shell and its own services include these.
struct Presentation;
struct ShellState;
struct TimerState;
struct WindowState;
class Platform;

struct Runtime {
  // `parts` has a member of each referred part's type, named as below.
  template <class Parts>
  explicit Runtime(Parts& parts)
      : shell(parts.shell),
        files(parts.files),
        settings(parts.settings),
        graphics(parts.graphics),
        text(parts.text),
        system_text(parts.system_text),
        print(parts.print),
        audio(parts.audio),
        services(parts.services),
        presentation(parts.presentation),
        timers(parts.timers),
        window(parts.window) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  ShellState& shell;
  Machine machine;
  VmThreadState vm;
  FileSystem& files;
  SettingsText& settings;
  GraphicsState& graphics;
  TextState& text;               // bitmap fonts and the text style
  SystemTextState& system_text;  // text in system fonts
  PrintState& print;
  AudioState& audio;
  ServiceTable& services;
  Presentation& presentation;
  TimerState& timers;
  WindowState& window;  // frame requests, title, screen changes from the window
  HostServiceState host_services;
  Platform* platform = nullptr;

 protected:
  // Only a composer that owns the parts (deriving from Runtime) ends a
  // runtime, so that no runtime outlives, or is deleted apart from, them.
  ~Runtime() = default;
};

}  // namespace orva
