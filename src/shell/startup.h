// Start-up, the main loop's shell side, and the ways the process ends.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/audio_options.h"
#include "platform/platform.h"
#include "shell/runtime_host.h"

namespace orva {

struct Runtime;
struct Script;

struct RuntimeOptions {
  std::string game_path;
  std::string name;       // display name override (empty: none)
  std::string data_dir;   // data base override (empty: none)
  FILE* debug_log = stderr;
  FILE* trace = nullptr;
  AudioOptions audio;
  const Script* script = nullptr;  // --script and --screenshot-at: played from the main loop
  FILE* record = nullptr;          // --record: the player's input is written here as a script
  EventRunner* event_runner = nullptr;  // --debug: runs every event in place of the plain loop
};

// Reads "main.zb" from the resource folder and builds VM memory; shows the
// loader's message on failure. Does not start the VM thread.
bool load_program_image(Runtime& rt);

// Measures the displays: the largest width and height over all of them, and
// the size class of the screen's logical size.
void measure_displays(Runtime& rt);
// Re-creates the screen bitmap at the largest display size, cleared, with
// the given logical size (0 x 0: the largest display size).
void reset_screen(Runtime& rt, int32_t width, int32_t height);

// Releases the timers, bitmaps and fonts that remain. Runs once, from
// whichever thread ends the process; later calls find nothing left.
void shutdown_sweep(Runtime& rt);

// The shell's side of the main loop: ticks, paint passes and the quit
// request, which never blocks the main thread: its answer arrives on a later
// tick, and main-thread work the image asks for meanwhile is served.
class Shell final : public MainLoopClient {
 public:
  explicit Shell(Runtime& rt) : rt_(rt) {}
  void tick() override;
  void paint(const PixelRect& rect) override;
  void quit_request() override;

  bool quit_pending() const { return quit_pending_; }

 private:
  void terminate();
  Runtime& rt_;
  bool quit_pending_ = false;
  bool terminating_ = false;
  uint32_t quit_generation_ = 0;
  int terminate_ticks_ = 0;
};

// The whole start-up sequence followed by the main loop; returns the exit
// status. `rt.platform` must be set.
int run_runtime(Runtime& rt, const RuntimeOptions& options);

}  // namespace orva
