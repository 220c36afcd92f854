// SIGINT, SIGTERM and SIGHUP as Linux programs treat them: the end of the
// program, not a question to it (Ctrl+C in a terminal, `timeout`, `kill`,
// logging out). The handlers only write a byte into a pipe; a watcher thread
// reads it and calls back, so the reaction runs on an ordinary thread and
// reaches the main loop even while it is blocked in a modal message box.
#pragma once

#include <functional>
#include <thread>

namespace orva {

class TerminationSignals {
 public:
  // Installs the handlers and starts the watcher, which calls `on_signal`
  // with 1 for the first signal, 2 for the second, and so on, and the
  // signal's number.
  explicit TerminationSignals(std::function<void(int count, int sig)> on_signal);
  // Restores the default handlers and ends the watcher.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void watch();
  std::function<void(int, int)> on_signal_;
  int read_fd_ = -1;
  std::thread watcher_;
};

// Ends the process the way a signal's default action does, once the
// termination has run: a parent (a shell, a desktop) then sees the program
// was interrupted (a shell reports 128 + the signal). Open files are flushed
// first. `all_released`: everything has been freed, so a leak-checking build
// runs its check as it would at exit (an end that frees nothing skips it).
[[noreturn]] void end_by_signal(int sig, bool all_released);

}  // namespace orva
