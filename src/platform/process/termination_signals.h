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
  // with 1 for the first signal, 2 for the second, and so on.
  explicit TerminationSignals(std::function<void(int count)> on_signal);
  // Restores the default handlers and ends the watcher.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void watch();
  std::function<void(int)> on_signal_;
  int read_fd_ = -1;
  std::thread watcher_;
};

}  // namespace orva
