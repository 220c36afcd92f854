// The launcher: `orva` without a GAME opens one window listing the games of
// the player's library. A game is played as a child process (orva run again
// on its folder), so it runs exactly as from the command line; the launcher
// hides while it runs and comes back when it ends.
#pragma once

#include <string>
#include <vector>

namespace orva {

struct LauncherOptions {
  int scale = 1;  // window points per pixel of the launcher's own layout
  // Passed on to every game played (the options the launcher was given).
  std::vector<std::string> game_options;
  std::string screenshot_dir;  // where Ctrl+F12 saves; empty: the pictures folder
};

// Runs the launcher until its window is closed; the exit status.
int run_launcher(const LauncherOptions& options);

}  // namespace orva
