// The configuration file's settings for one game, stored the way the
// command line stores them: each key is looked up in a table of options
// (the command line's own, and the keys only the file has) and its value
// goes through that option's store, so a value means the same in both.
#pragma once

#include <string>
#include <vector>

#include "command_line/option_table.h"
#include "config/config_file.h"

namespace orva {

// Stores the entries of the [orva] section and then those of the section
// named `game` (the later one wins) through `keys`. An option without a
// value (a flag) takes true or false (yes/no, on/off, 1/0). A key that is in
// no section's table, or a value its store refuses, is one line in
// `problems` and changes nothing. Keys of other games' sections are checked
// for their names only.
void apply_config(const ConfigFile& file, const std::string& game, const std::vector<OptionSpec>& keys,
                  std::vector<std::string>& problems);

}  // namespace orva
