#include "config/run_settings.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "audio/soundfont_file.h"
#include "command_line/game_path.h"
#include "config/config_file.h"
#include "config/player_keys.h"
#include "config/settings_merge.h"
#include "files/folders.h"
#include "platform/process/log_text.h"

namespace orva {

bool configurable_option(const OptionSpec& option) {
  static const std::set<std::string> one_run = {"help",  "version",       "config",    "name",  "script", "record",
                                                "debug", "screenshot-at", "audio-out", "trace", "library"};
  return option.ends == ParseOutcome::Run && !one_run.contains(option.name);
}

std::string game_display_name(const std::string& game_argument, const std::string& name_override) {
  if (!name_override.empty()) return name_override;
  FolderRequest request;
  request.game_path = game_folder_from_argument(game_argument).folder;
  FolderLocation location = locate_folders(request);
  return location.error.empty() ? location.folders.display_name : std::string();
}

namespace {

// orva's options storing into `out`, a scale noted as chosen.
ProgramDescription settings_program(RunSettings& out) {
  ProgramDescription program = orva_program(out.command_line);
  for (OptionSpec& o : program.options) {
    if (std::string(o.name) != "scale") continue;
    o.store = [store = o.store, &out](const std::string& v) {
      std::string refusal = store(v);
      if (refusal.empty()) out.scale_given = true;
      return refusal;
    };
  }
  return program;
}

// Stores the file's settings for out.game_name through `program`'s options
// and the file's own keys.
void apply_file(const ProgramDescription& program, RunSettings& out, std::vector<std::string>& problems) {
  if (out.config_path.empty()) return;
  std::vector<OptionSpec> keys;
  for (const OptionSpec& o : program.options) {
    if (configurable_option(o)) keys.push_back(o);
  }
  // A SoundFont named on the command line that is not one stops the run; one
  // named in the file is only passed over.
  for (OptionSpec& o : keys) {
    if (std::string(o.name) != "soundfont") continue;
    o.store = [store = o.store](const std::string& v) {
      if (std::string problem = soundfont_file_problem(v); !problem.empty()) return problem;
      return store(v);
    };
  }
  for (OptionSpec& o : player_keys(out.keys, out.controller)) keys.push_back(std::move(o));
  const ConfigFile file = read_config_file(out.config_path);
  problems.insert(problems.end(), file.problems.begin(), file.problems.end());
  apply_config(file, out.game_name.empty() ? std::string(DEFAULTS_SECTION) : out.game_name, keys, problems);
}

}  // namespace

void read_game_settings(const std::string& config_path, const std::string& game_name, RunSettings& out,
                        std::vector<std::string>& problems) {
  out.config_path = config_path;
  out.game_name = game_name;
  apply_file(settings_program(out), out, problems);
}

void read_run_settings(const std::vector<std::string>& args, const std::string& game_path, RunSettings& out) {
  // The command line alone first: it names the file and may name the game.
  {
    CommandLine first;
    parse_command_line(args, first);
    out.config_path = first.config_path.empty() ? default_config_path() : first.config_path;
    out.game_name = game_display_name(game_path, first.name);
  }
  const ProgramDescription program = settings_program(out);
  std::vector<std::string> problems;
  apply_file(program, out, problems);
  for (const std::string& p : problems) write_log_line(stderr, "orva: ", p);
  // The command line last, so that it wins; it was accepted already.
  parse_arguments(program, args);
  out.command_line.game_path = game_path;
}

}  // namespace orva
