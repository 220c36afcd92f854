// A game played from the launcher: orva run again as a child process on the
// game's folder, so the game runs exactly as from the command line, and the
// launcher waits for it without blocking its window.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orva {

// This program's own file ("" when it cannot be told).
std::string own_program_path();

class GameProcess {
 public:
  // Starts `program` with `options`, "--" and the game's path; false with
  // `error` set when it cannot be started.
  bool start(const std::string& program, const std::vector<std::string>& options, const std::string& game_path,
             std::string& error);
  bool running() const { return pid_ > 0; }
  // The exit status once the game has ended (128 + the signal for a signal),
  // else nothing; never waits.
  std::optional<int> poll();
  ~GameProcess();  // waits for a game still running: the launcher never leaves one orphaned

 private:
  pid_t pid_ = -1;
};

}  // namespace orva
