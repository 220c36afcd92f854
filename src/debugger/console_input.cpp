/*
 * Passes console lines from a detached reader thread to whoever calls next_line. The queue and the
 * end mark are shared under lock_, and ready_ wakes the waiting caller; "pause" goes through an
 * atomic flag instead, so it can be seen without taking the lock. The thread uses this object
 * until the input ends, so the object must live at least that long.
 */
#include "debugger/console_input.h"

#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace orva {

ConsoleInput::ConsoleInput(std::FILE* in) {
  std::thread([this, in] { read_lines(in); }).detach();
}

void ConsoleInput::read_lines(std::FILE* in) {
  // The file descriptor, not the stream: a reader blocked inside stdio would
  // hold the stream's lock, which the process's exit needs.
  const int fd = fileno(in);
  // Kept across reads, because one read may end in the middle of a line or bring several.
  std::string line;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "pause") {
        pause_.store(true);
      } else {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(line);
        ready_.notify_one();
      }
      line.clear();
    }
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (!line.empty()) lines_.push_back(line);
  ended_ = true;
  ready_.notify_one();
}

std::optional<std::string> ConsoleInput::next_line() {
  std::unique_lock<std::mutex> guard(lock_);
  // Lines still queued when the input ends are handed out first; the end is reported once the
  // queue is empty.
  ready_.wait(guard, [this] { return !lines_.empty() || ended_; });
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

}  // namespace orva
