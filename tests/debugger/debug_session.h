// Runs `orva --debug` headless on a small game with the console's input
// piped in, for the session tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "orva_process.h"

namespace orva::test {

using namespace std::chrono_literals;

// EV_INIT doubles 5 in a call and stores it; EV_START fills a rectangle;
// a click stores its position; EV_CHAR loops for ever on 'L'.
inline const char* const GAME = R"(
.entry EV_INIT, on_init
.entry EV_START, on_start
.entry EV_KEY_DOWN, on_key_down
.entry EV_CHAR, on_char
.entry EV_CLOSE_REQUEST, allow
.entry EV_ACTIVATE, idle
.entry EV_SCREEN_RESET, idle
.entry EV_CHAR_KEY_DOWN, idle
.entry EV_CHAR_KEY_UP, idle
.entry EV_MINIMIZE, idle
.entry EV_WINDOW_MOVED, idle
.entry EV_CLIENT_SIZE, idle
.entry EV_MOUSE_MOVE, idle
.entry EV_KEY_UP, idle
.entry EV_FAST_TICK, idle
.entry EV_SLOW_TICK, idle
.entry EV_MUSIC_END, idle
.entry EV_QUIT, idle

idle:
    li.w r8e, 0
    halt
allow:
    li.w r8e, 1
    halt
on_init:
    li.d r40, 5
    call double
    st.d r40, [counter]
    li.w r8e, 0
    halt
double:
    add.d r40, r40
    ret
on_start:
    li.d r3c, 0
    li.w r8e, 10
    li.w r8c, 10
    li.w r8a, 59
    li.w r88, 39
    li.d r38, 0x0000FF
    svc SVC_FILL_RECT_FILL
    li.w r8e, 0
    halt
on_key_down:
    st.d r34, [click]
    li.w r8e, 0
    halt
on_char:
    cmp.d r3c, 'L'
    bnz idle
spin:
    br spin
counter: .dword 0
click:   .dword 0
)";

struct Session {
  std::string out;
  std::optional<int> status;
};

// Runs orva --debug headless on the game with `commands` piped in (all at
// once, or in the pieces given, `gap` apart) and returns what the console
// wrote. A session that does not end in time is killed.
inline Session run_session(const GameFolder& game, const std::vector<std::string>& pieces,
                           const std::vector<std::string>& extra = {}, std::chrono::milliseconds gap = 0ms,
                           std::chrono::milliseconds limit = 15s) {
  int in[2];
  if (pipe(in) != 0) return {};
  const std::string out_path = game.file("console.txt");
  std::vector<std::string> args = {std::string(ORVA_BINARY_DIR) + "/orva",
                                   "--headless",
                                   "--screen",
                                   "1280x1024",
                                   "--data-dir",
                                   game.data(),
                                   "--debug"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(game.game());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[1]);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    const int err = open(game.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  for (const std::string& piece : pieces) {
    if (write(in[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    std::this_thread::sleep_for(gap);
  }
  close(in[1]);  // the end of the console's input
  Session s;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  s.out = read_text_file(out_path);
  return s;
}

}  // namespace orva::test
