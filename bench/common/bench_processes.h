// Running whole programs from a benchmark: starting one with its output
// discarded, ending it, and an Xvfb of its own for windowed runs.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace orva::bench {

// Returns without waiting for the exec, so a program that can't be started shows up only as a
// child that exits with 127.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    // putenv keeps the pointer itself, so the strings must last until the exec; the child's copy
    // of env does.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> raw;
    for (const std::string& a : args) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    ::execvp(raw[0], raw.data());
    ::_exit(127);
  }
  return pid;
}

inline void end(pid_t pid) {
  ::kill(pid, SIGTERM);
  // Up to 300 polls 10 ms apart give the program about 3 seconds to exit on SIGTERM before
  // SIGKILL.
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// An Xvfb that picks a free display and says which.
struct OwnXvfb {
  pid_t pid = -1;
  // Stays empty when no display number was read.
  std::string display;
  OwnXvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stderr);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    // Blocks until Xvfb writes its number, such as "99\n" giving ":99", or until its exit closes
    // the last write end.
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n > 0) display = ":" + std::to_string(std::atoi(buf));
  }
  ~OwnXvfb() {
    // A pid of -1 would make kill signal every process it may.
    if (pid > 0) end(pid);
  }
  OwnXvfb(const OwnXvfb&) = delete;
  OwnXvfb& operator=(const OwnXvfb&) = delete;
};

}  // namespace orva::bench
