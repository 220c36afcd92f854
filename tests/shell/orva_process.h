// Runs the orva program as a child process on a game assembled for the
// test: a temporary game folder with its main.zb (and a fonts file), a
// temporary data folder, standard error and the event trace in files, and
// every wait bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orva::test {

class GameFolder {
 public:
  // Assembles `source` into a new folder (a test failure if it does not
  // assemble). Without an image the folder has no main.zb.
  explicit GameFolder(const std::string& source, bool with_image = true);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::string& path() const { return root_; }
  std::string game() const { return root_ + "/game"; }
  std::string data() const { return root_ + "/data"; }
  std::string file(const std::string& name) const { return root_ + "/" + name; }

 private:
  std::string root_;
};

std::string read_text_file(const std::string& path);

class OrvaProcess {
 public:
  // Starts build/orva with `args`; `env` adds NAME=VALUE entries.
  OrvaProcess(const GameFolder& folder, const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  ~OrvaProcess();  // kills the process if it still runs

  // The exit status, or nothing when it has not ended within `timeout`
  // (a signal's death is reported as 128 + the signal).
  std::optional<int> wait(std::chrono::milliseconds timeout);
  void signal(int sig);
  // The signal that ended the process (0: it exited), once wait() saw it end.
  int ended_by_signal() const { return ended_by_signal_; }
  bool running();
  std::string stderr_text() const;
  std::string trace_text() const;
  // Waits until the trace holds `text` (true) or `timeout` passes.
  bool wait_for_trace(const std::string& text, std::chrono::milliseconds timeout) const;
  bool wait_for_stderr(const std::string& text, std::chrono::milliseconds timeout) const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int ended_by_signal_ = 0;
  std::string stderr_path_, trace_path_;
};

// Counts the lines of a trace for event `name` ("EV_FAST_TICK").
int count_events(const std::string& trace, const std::string& name);
// The trace's lines for events, in order, as "EV_NAME p1 p2 p3 -> result".
std::vector<std::string> event_lines(const std::string& trace);

}  // namespace orva::test
