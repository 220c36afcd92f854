#include "platform/process/termination_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

namespace orva {

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// No signal has number 0, so this byte cannot be mistaken for one.
constexpr char END_WATCHER = 0;
constexpr auto SAME_REQUEST = std::chrono::milliseconds(50);

std::atomic<int> write_fd{-1};
std::atomic<pid_t> owner_pid{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

extern "C" void on_termination_signal(int sig) {
  // A process forked from this one (the desktop's message box helper)
  // inherits the handler: there the signal keeps its usual meaning.
  if (getpid() != owner_pid.load()) _exit(128 + sig);
  // write() may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  const int fd = write_fd.load();
  if (fd >= 0) (void)!write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

// Present only in a build with the leak checker.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

void end_by_signal(int sig, bool all_released) {
  std::fflush(nullptr);
  if (all_released && __lsan_do_leak_check) __lsan_do_leak_check();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  // A signal whose default action does not end the process (none of ours).
  _exit(128 + sig);
}

TerminationSignals::TerminationSignals(std::function<void(int, int)> on_signal) : on_signal_(std::move(on_signal)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("orva: signal pipe");
    return;
  }
  read_fd_ = fds[0];
  write_fd.store(fds[1]);
  owner_pid.store(getpid());
  watcher_ = std::thread([this] { watch(); });
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : SIGNALS) sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  // Without a pipe the constructor installed no handlers and started no thread.
  if (read_fd_ < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int sig : SIGNALS) sigaction(sig, &action, nullptr);
  const int fd = write_fd.exchange(-1);
  const char byte = END_WATCHER;
  (void)!write(fd, &byte, 1);
  // The watcher reads from the pipe until it sees the end byte, so both ends stay open until it
  // has returned.
  watcher_.join();
  close(fd);
  close(read_fd_);
}

void TerminationSignals::watch() {
  int count = 0;
  auto first = std::chrono::steady_clock::time_point{};
  for (;;) {
    char byte = 0;
    const ssize_t n = read(read_fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == END_WATCHER) return;
    // One request may arrive twice at once: `timeout` signals the program
    // and then its whole process group.
    const auto now = std::chrono::steady_clock::now();
    if (count == 1 && now - first < SAME_REQUEST) continue;
    if (count == 0) first = now;
    on_signal_(++count, static_cast<unsigned char>(byte));
  }
}

}  // namespace orva
