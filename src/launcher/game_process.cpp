/*
 * Starts a program as a child process and reports how it ended. start() keeps the child's id in
 * pid_, poll() asks after it without waiting, and the destructor waits for a child not yet
 * collected.
 */
#include "launcher/game_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace orva {

std::string own_program_path() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  return std::string(path, size_t(n));
}

bool GameProcess::start(const std::string& program, const std::vector<std::string>& options,
                        const std::string& game_path, std::string& error) {
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.push_back(game_path);
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn
  // returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failed != 0) {
    error = "cannot start " + program + ": " + std::strerror(failed);
    return false;
  }
  pid_ = pid;
  return true;
}

std::optional<int> GameProcess::poll() {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
  if (ended == 0 || (ended < 0 && errno == EINTR)) return std::nullopt;
  // The child is collected or cannot be: its number may now be reused, so it is forgotten before
  // anything waits on it again.
  pid_ = -1;
  if (ended < 0) return 1;
  // A game ended by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

GameProcess::~GameProcess() {
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace orva
