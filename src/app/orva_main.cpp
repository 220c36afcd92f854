// orva: runs a game.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "audio/soundfont_file.h"
#include "command_line/game_path.h"
#include "command_line/options.h"
#include "config/config_file.h"
#include "config/run_settings.h"
#include "debugger/debugger.h"
#include "launcher/launcher.h"
#include "library/library_command.h"
#include "library/library_places.h"
#include "platform/process/file_size_signal.h"
#include "platform/process/termination_signals.h"
#include "platform/window/make_platform.h"
#include "shell/owned_runtime.h"
#include "shell/script_player.h"
#include "shell/startup.h"
#include "shell/startup_failure.h"
#include "shell/window_places.h"
#include "vm/image_loader.h"

namespace {

using namespace orva;

// A game that cannot start before the runtime is up: its line, then its box
// wherever one can be shown (headless: on standard error).
int game_failure(const CommandLine& cl, const std::function<void(Platform*)>& report) {
  PlatformOptions window;
  window.screen_width = cl.screen_width;
  window.screen_height = cl.screen_height;
  std::string no_display;  // without a display the line is all there is
  const std::unique_ptr<Platform> platform =
      make_platform(cl.headless ? PlatformVariant::headless : PlatformVariant::sdl, window, no_display);
  report(platform.get());
  return 1;
}

// A file named on the command line for orva to write, opened at once so that
// a path it cannot write ends the run before it starts; nullptr after the
// line naming the file and the reason. "-" is standard error where
// `dash_is_stderr`.
FILE* open_for_writing(const std::string& path, const char* what, bool dash_is_stderr = false) {
  if (dash_is_stderr && path == "-") return stderr;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::fprintf(stderr, "orva: cannot write the %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  ignore_file_size_signal();
  CommandLine cl;
  const ParseResult parsed = parse_command_line(std::vector<std::string>(argv + 1, argv + argc), cl);
  {
    CommandLine unused;
    if (const int status = report_outcome(orva_program(unused), parsed.outcome, parsed.error); status >= 0) {
      return status;
    }
  }
  if (!cl.library_action.empty()) {
    if (const std::string problem = check_library_arguments(cl.library_action, cl.library_arguments);
        !problem.empty()) {
      CommandLine unused;
      return report_outcome(orva_program(unused), ParseOutcome::Error, problem);
    }
    return run_library_command(library_file_path(), cl.library_action, cl.library_arguments, stdout, stderr);
  }
  if (cl.game_path.empty()) {
    // No GAME: the launcher, which passes the options it was given on to
    // every game it plays.
    LauncherOptions launcher;
    launcher.scale = cl.scale;
    launcher.screenshot_dir = cl.screenshot_dir;
    launcher.game_options.assign(argv + 1, argv + argc);
    return run_launcher(launcher);
  }
  // GAME names a game of the library when nothing of that name is on disk.
  if (struct stat st{}; ::stat(cl.game_path.c_str(), &st) != 0) {
    std::string why;
    const std::string path = library_game_path(library_file_path(), cl.game_path, why, stderr);
    if (!why.empty()) {
      std::fprintf(stderr, "orva: %s\n", why.c_str());
      return 1;
    }
    if (!path.empty()) cl.game_path = path;
  }
  const GameArgument game = game_folder_from_argument(cl.game_path);
  if (!game.error.empty()) {
    return game_failure(cl, [&game](Platform* platform) {
      report_startup_failure(platform, load_status_message(LoadStatus::NotFound), game.error);
    });
  }
  // The configuration file's settings for the game, the command line over them.
  RunSettings settings;
  read_run_settings(std::vector<std::string>(argv + 1, argv + argc), cl.game_path, settings);
  cl = std::move(settings.command_line);

  // A SoundFont the user names must be one; only its header is read here,
  // the load itself happens later, away from start-up.
  if (!cl.soundfont.empty()) {
    if (const std::string problem = soundfont_file_problem(cl.soundfont); !problem.empty()) {
      std::fprintf(stderr, "orva: %s\n", problem.c_str());
      return 2;
    }
  }

  RuntimeOptions options;
  options.game_path = game.folder;
  options.name = cl.name;
  options.data_dir = cl.data_dir;
  options.audio.driver = cl.headless ? AudioDriver::Clock : AudioDriver::Device;
  options.audio.record_path = cl.audio_out;
  if (!cl.soundfont.empty()) options.audio.soundfont = cl.soundfont;
  options.audio.volume = cl.volume;
  options.audio.mute = cl.mute;
  options.full_screen = cl.full_screen;
  options.keys = settings.keys;
  options.controller = settings.controller;
  if (!cl.headless) options.window_places = window_places_path();
  // The game is looked at before the display, so that a game that is not
  // there is reported as such, with a display or without one.
  if (const FolderLocation location = locate_game(options); location.problem != FolderProblem::None) {
    return game_failure(cl, [&location](Platform* platform) { report_folder_failure(platform, location); });
  }

  if (!cl.debug_log_path.empty() && !(options.debug_log = open_for_writing(cl.debug_log_path, "debug log", true)))
    return 2;
  if (!cl.trace_path.empty() && !(options.trace = open_for_writing(cl.trace_path, "trace", true))) return 2;
  if (!cl.record_path.empty() && !(options.record = open_for_writing(cl.record_path, "recording"))) return 2;
  options.record_path = cl.record_path;
  // The sound recording is written by the audio output once it starts; a
  // path it could not write would only be found then, after the game began.
  if (!cl.audio_out.empty()) {
    if (FILE* f = open_for_writing(cl.audio_out, "sound recording")) {
      std::fclose(f);
    } else {
      return 2;
    }
  }

  // A scripted run: the script file and the --screenshot-at steps.
  static Script script;
  if (!cl.script_path.empty() || !cl.screenshots_at.empty()) {
    std::string error;
    if (!cl.script_path.empty() && !load_script(cl.script_path, script, error)) {
      std::fprintf(stderr, "orva: %s\n", error.c_str());
      return 2;
    }
    std::vector<ScriptStep> shots;
    for (const auto& shot : cl.screenshots_at) shots.push_back(screenshot_step(uint32_t(shot.at_ms), shot.path));
    merge_steps(script, std::move(shots));
    options.script = &script;
  }

  // The virtual clock needs the headless main loop, which ticks as fast as
  // the machine settles.
  if (cl.clock == CommandLine::Clock::Virtual && !cl.headless) {
    std::fprintf(stderr, "orva: --clock virtual needs --headless\n");
    return 2;
  }
  options.virtual_clock = cl.headless && (cl.clock == CommandLine::Clock::Virtual ||
                                          (cl.clock == CommandLine::Clock::Unset && options.script));
  PlatformOptions window;
  window.screen_width = cl.screen_width;
  window.screen_height = cl.screen_height;
  window.free_running = options.virtual_clock;
  window.sdl.scale = settings.scale_given ? cl.scale : 0;  // 0: the desktop's
  window.sdl.screenshot_dir = cl.screenshot_dir;
  window.sdl.controller_mappings = config_folder().empty() ? std::string() : config_folder() + "gamecontrollerdb.txt";
  std::string error;
  std::unique_ptr<Platform> platform =
      make_platform(cl.headless ? PlatformVariant::headless : PlatformVariant::sdl, window, error);
  if (!platform) {
    std::fprintf(stderr,
                 "orva: cannot open a window: %s\n"
                 "orva: without a display, run the game with --headless\n",
                 error.c_str());
    return 1;
  }
  // run_runtime returns once the VM thread has ended (a quit that cannot wait
  // for it ends the process inside), so the runtime can go before its
  // platform.
  auto rt = std::make_unique<OwnedRuntime>();
  rt->print.viewer.enabled = !cl.headless;  // headless runs only save printouts
  rt->platform = platform.get();
  // The console lives as long as the runtime; it echoes commands that do not
  // come from a terminal, so that a session piped in reads as a transcript.
  std::unique_ptr<Debugger> debugger;
  if (cl.debug) {
    debugger = std::make_unique<Debugger>(*rt, stdin, stdout, !isatty(STDIN_FILENO));
    options.event_runner = debugger.get();
  }
  const int status = run_runtime(*rt, options);
  const int ended_by = rt->shell.termination_signal.load();
  debugger.reset();
  rt.reset();
  platform.reset();
  std::fflush(nullptr);
  if (ended_by != 0) end_by_signal(ended_by, true);
  return status;
}
