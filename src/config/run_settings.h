// Everything a run of orva is set up with: the configuration file's
// defaults ([orva]), the game's own section over them, and the command line
// over both. These are the player's settings of the runtime; the game never
// sees or changes them.
#pragma once

#include <string>
#include <vector>

#include "command_line/options.h"
#include "shell/controller_settings.h"
#include "shell/runtime_keys.h"

namespace orva {

struct RunSettings {
  CommandLine command_line;
  RuntimeKeys keys;
  ControllerSettings controller;
  std::string config_path;   // the file read (empty: none)
  std::string game_name;     // the display name whose section applies
  bool scale_given = false;  // --scale or a scale key: the desktop's density does not choose it
};

// The options of the command line a configuration file may set: every one
// but those that describe a single run (--help, --config, --script, ...).
bool configurable_option(const OptionSpec& option);

// For a run whose command line `args` parse_command_line has accepted, of
// the game at `game_path` (GAME as found, a library's game resolved): reads
// the configuration file (--config FILE, else default_config_path()) and
// stores the game's settings into `out`, then the command line over them.
// Every problem in the file is one line on standard error; none stops the
// run.
void read_run_settings(const std::vector<std::string>& args, const std::string& game_path, RunSettings& out);

// The settings `config_path` gives the game named `game_name` (the defaults
// alone when it is empty), with no command line over them: a game's options
// as the launcher shows them. The file's problems are appended to
// `problems`. To change one, set_config_value (config_edit.h) with the
// game's name as the section and the option's long name as the key.
void read_game_settings(const std::string& config_path, const std::string& game_name, RunSettings& out,
                        std::vector<std::string>& problems);

// The game's display name as the run will have it (--name, else the
// property list's, else the folder's name); empty when the game cannot be
// found.
std::string game_display_name(const std::string& game_argument, const std::string& name_override);

}  // namespace orva
