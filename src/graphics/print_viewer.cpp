/*
 * Opens a saved document in a separate viewer process. show_printout drives the steps: log the
 * path, ask viewer_wanted, choose the command, ask viewer_start_allowed, then split the command
 * and start it. The state kept between calls is the viewer's last_start. A failed start is logged
 * and costs no more than the opening, since the document is already saved.
 */
#include "graphics/print_viewer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/process/log_text.h"

extern char** environ;

namespace orva {
namespace {

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

std::string viewer_program(const PrintViewer& viewer) {
  if (!viewer.command.empty()) return viewer.command;
  if (env_set("ORVA_PDF_VIEWER")) return std::getenv("ORVA_PDF_VIEWER");
  return "xdg-open";
}

std::vector<std::string> command_words(const std::string& command) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = command.find_first_not_of(" \t", at)) != std::string::npos) {
    const size_t end = command.find_first_of(" \t", at);
    // A last word without a blank after it makes end npos: substr then cuts the count to the rest
    // of the string, and the next search from npos finds nothing and ends the loop.
    words.push_back(command.substr(at, end - at));
    at = end;
  }
  return words;
}

bool viewer_wanted(const PrintViewer& viewer) {
  // Read directly rather than through env_set, which cannot tell an empty variable from a missing
  // one: empty turns the viewer off unless a command is set.
  const char* chosen = std::getenv("ORVA_PDF_VIEWER");
  if (!viewer.enabled || (viewer.command.empty() && chosen && !*chosen)) return false;
  return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

bool viewer_start_allowed(PrintViewer& viewer, std::chrono::steady_clock::time_point now) {
  if (viewer.last_start && now - *viewer.last_start < VIEWER_START_INTERVAL) return false;
  // Recorded before the start is tried, so a failed start counts too. A refusal leaves the time
  // alone: after a start at 0 s, a call at 3 s is refused and one at 5 s allowed.
  viewer.last_start = now;
  return true;
}

bool start_viewer(const std::vector<std::string>& words, const std::string& path, int output_fd) {
  if (words.empty() || words[0].empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Has to follow the dup2 actions, as the actions run in the order added: closing first would
  // take an output_fd above 2 away before it is copied.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  // The viewer starts with no signals blocked and every handler at its
  // default, whatever this process's threads have set up.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(path.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;

  // Collect the viewer's exit status whenever it comes, so that it leaves
  // no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void show_printout(PrintViewer& viewer, const std::string& path) {
  write_log_line(stderr, "orva: printed document saved as ", path);
  if (!viewer_wanted(viewer)) return;
  const std::string program = viewer_program(viewer);
  // Asked after viewer_wanted, because a yes records a start: the other way round, a document that
  // is not to be opened would use up the interval.
  if (!viewer_start_allowed(viewer, std::chrono::steady_clock::now())) {
    write_log_line(stderr, "orva: viewer not started again so soon; the document stays saved: ", path);
    return;
  }
  if (!start_viewer(command_words(program), path, viewer.output_fd))
    write_log_line(stderr, "orva: could not start ", program);
}

}  // namespace orva
