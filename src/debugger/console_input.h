// The console's input: a thread reads lines from the terminal (or a pipe)
// and keeps them until the debugger asks for one. A "pause" line is not
// kept but raised as a flag, which the running machine looks at.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace orva {

class ConsoleInput {
 public:
  // Starts reading `in` at once; the reader lives as long as the process.
  explicit ConsoleInput(std::FILE* in);

  // The next line, waiting for it; nothing once the input has ended.
  std::optional<std::string> next_line();
  // True once after a "pause" line was read.
  bool take_pause() { return pause_.exchange(false); }

 private:
  void read_lines(std::FILE* in);

  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::string> lines_;
  bool ended_ = false;
  std::atomic<bool> pause_{false};
};

}  // namespace orva
