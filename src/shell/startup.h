// Start-up, the main loop's shell side, and the ways the process ends.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/audio_options.h"
#include "files/folders.h"
#include "platform/window/platform.h"
#include "shell/controller_settings.h"
#include "shell/runtime_host.h"
#include "shell/runtime_keys.h"

namespace orva {

struct Runtime;
struct Script;
class InputTranslator;

struct RuntimeOptions {
  std::string game_path;
  std::string name;           // display name override (empty: none)
  std::string data_dir;       // data base override (empty: none)
  FILE* debug_log = nullptr;  // the image's debug lines (none by default)
  FILE* trace = nullptr;
  AudioOptions audio;
  const Script* script = nullptr;  // --script and --screenshot-at: played from the main loop
  FILE* record = nullptr;          // --record: the player's input is written here as a script
  std::string record_path;         // its name, for reports
  // --clock virtual (headless): the runtime's clock follows the main loop's
  // ticks, which come as fast as the machine settles (ScriptedMainLoop).
  bool virtual_clock = false;
  EventRunner* event_runner = nullptr;  // --debug: runs every event in place of the plain loop
  bool full_screen = false;             // --fullscreen: the window starts in full screen
  // The player's configuration: the runtime's own keys and the controller.
  RuntimeKeys keys;
  ControllerSettings controller;
  // The state file of remembered window places (window_places.h); empty:
  // the window's place is neither restored nor kept.
  std::string window_places;
};

// Works out the game's folders from the options (see locate_folders).
FolderLocation locate_game(const RuntimeOptions& options);
// A game whose folders cannot be used: the start-up failure's line and box
// (see report_startup_failure).
void report_folder_failure(Platform* platform, const FolderLocation& location);

// Reads "main.zb" from the resource folder and builds VM memory. On failure
// writes the line naming the file and why, then shows the loader's message
// with that line. Does not start the VM thread.
bool load_program_image(Runtime& rt);

// Measures the displays: the largest width and height over all of them, and
// the size class of the screen's logical size.
void measure_displays(Runtime& rt);
// Re-creates the screen bitmap at the largest display size, cleared, with
// the given logical size (0 x 0: the largest display size).
void reset_screen(Runtime& rt, int32_t width, int32_t height);

// Releases the timers, bitmaps and fonts that remain. Only once the VM
// thread has ended (it would otherwise draw into freed bitmaps); later calls
// find nothing left.
void shutdown_sweep(Runtime& rt);

// Ends the process at once, without the sweep, for a quit that cannot wait
// for the VM thread: the open files' buffers are written out (the settings
// file is only ever replaced whole, never half written), nothing is freed.
[[noreturn]] void end_process_now(int status);
// The same for a run a termination signal ended (`sig`, 0: none): the process
// ends by that signal, else with `status`.
[[noreturn]] void end_process_now(int status, int sig);

// How many ticks (5 ms) the image's EV_QUIT run may take before the process
// ends without it.
inline constexpr int QUIT_WAIT_TICKS = 400;

// The shell's side of the main loop: ticks, paint passes, the quit request
// and termination. Nothing here blocks the main thread: the answer to a quit
// request arrives on a later tick, and main-thread work the image asks for
// meanwhile is served.
class Shell final : public MainLoopClient {
 public:
  explicit Shell(Runtime& rt) : rt_(rt) {}
  void tick() override;
  void paint(const PixelRect& rect) override;
  // Quit (Ctrl+Q, the desktop): asks the image; a second request while the
  // first is unanswered, or any request while the game is ending, ends at
  // once.
  void quit_request() override;
  // A second click of the close button while the image has not answered
  // the first: ends at once, as a second Quit does.
  void close_unanswered();
  // Termination (a signal, or a quit the image allowed): the image is not
  // asked; the music stops and EV_QUIT runs, waited for QUIT_WAIT_TICKS
  // ticks. Before the image has started it gets no EV_QUIT: the VM thread
  // only stops. `sig` is the termination signal that asked for it (0: none),
  // recorded in `termination_signal` for the process's end.
  void terminate(int sig = 0);
  // The input translation that ticks with the shell (a held stick moves the
  // pointer).
  void set_input(InputTranslator* input) { input_ = input; }

  bool quit_pending() const { return quit_pending_; }
  bool terminating() const { return terminating_; }
  // True when the main loop ended while the VM thread may still run: the
  // process must end with end_process_now, freeing nothing.
  bool forced() const { return forced_; }

 private:
  void force_end(const char* why, int status);
  Runtime& rt_;
  InputTranslator* input_ = nullptr;
  bool quit_pending_ = false;
  bool terminating_ = false;
  bool forced_ = false;
  uint32_t quit_generation_ = 0;
  int terminate_ticks_ = 0;
};

// The whole start-up sequence followed by the main loop; returns the exit
// status. `rt.platform` must be set.
int run_runtime(Runtime& rt, const RuntimeOptions& options);

}  // namespace orva
