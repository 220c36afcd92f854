// The command line of `orva`.
#pragma once

#include <string>
#include <vector>

#include "command_line/option_table.h"

namespace orva {

struct CommandLine {
  std::string game_path;  // empty: no GAME, the launcher opens
  // --library ACTION: the library command and the operands after it.
  std::string library_action;
  std::vector<std::string> library_arguments;
  std::string config_path;  // empty: the default configuration file
  bool headless = false;
  std::string debug_log_path;  // empty: none; "-": standard error
  std::string trace_path;      // empty: no trace; "-": standard error
  std::string name;
  std::string data_dir;
  int screen_width = 1280;
  int screen_height = 1024;
  bool full_screen = false;    // start in full screen
  int scale = 1;               // window points per screen pixel
  std::string screenshot_dir;  // empty: the user's pictures folder
  // Sound.
  std::string soundfont;  // empty: $ORVA_SOUNDFONT, else the system's General MIDI font
  std::string audio_out;  // empty: no recording
  int volume = 100;       // 0..100
  bool mute = false;
  // Scripted runs.
  std::string script_path;  // empty: no script
  std::string record_path;  // empty: no input recording
  // --clock: the clock of the run. Unset: virtual in a headless run with a
  // script or screenshots to take, the wall clock otherwise.
  enum class Clock { Unset, Virtual, Wall } clock = Clock::Unset;
  bool debug = false;  // the debugging console on the terminal
  struct TimedScreenshot {
    long long at_ms;
    std::string path;
  };
  std::vector<TimedScreenshot> screenshots_at;
};

struct ParseResult {
  ParseOutcome outcome = ParseOutcome::Run;
  std::string error;  // for ParseOutcome::Error: one line, without the program's name
};

// orva's options, keys, files and environment; the options store into `out`.
ProgramDescription orva_program(CommandLine& out);

ParseResult parse_command_line(const std::vector<std::string>& args, CommandLine& out);
std::string usage_text();    // the --help text
std::string version_text();  // "orva VERSION\n"

}  // namespace orva
