/*
 * Starts weston in a child process with a private runtime folder, then polls until clients can
 * connect. The constructor reports failure only through pid_ and x_display_, which ok() reads. The
 * child's standard error goes to a log in that folder, and the parent reads XWayland's display
 * from it. Teardown kills the compositor, removes the folder and lets the host X server go last.
 */
#include "weston_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orva::test {

WestonSession::WestonSession(bool xwayland, int width, int height)
    : host_(Desktop::Bare, width + 100, height + 100), xwayland_(xwayland) {
  if (!host_.ok() || !have_program("weston")) return;
  std::string templ = (std::filesystem::temp_directory_path() / "orva-weston-XXXXXX").string();
  if (!::mkdtemp(templ.data())) return;
  // Set only once the folder exists, so the destructor removes nothing after an earlier return.
  runtime_dir_ = templ;
  ::chmod(runtime_dir_.c_str(), 0700);
  socket_ = "orva-test-" + std::to_string(::getpid());
  log_ = runtime_dir_ + "/weston.log";
  pid_ = ::fork();
  if (pid_ == 0) {
    std::freopen(log_.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::setenv("DISPLAY", host_.display().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
    // Named strings, since argv keeps only their pointers until execvp.
    const std::string w = "--width=" + std::to_string(width), h = "--height=" + std::to_string(height);
    const std::string s = "--socket=" + socket_;
    std::vector<const char*> argv = {"weston",     "--backend=x11-backend.so", s.c_str(), w.c_str(), h.c_str(),
                                     "--no-config"};
    if (xwayland) argv.push_back("--xwayland");
    argv.push_back(nullptr);
    ::execvp("weston", const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  if (pid_ < 0) return;
  // Ready once its socket is there (and XWayland's display is named).
  for (int i = 0; i < 1000; ++i) {
    // An early exit, a failed exec's 127 included, is reaped here; pid_ becomes -1 so that
    // kill_compositor cannot signal a reused process id.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    if (std::filesystem::exists(runtime_dir_ + "/" + socket_)) {
      if (!xwayland) return;
      std::ifstream in(log_);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string marker = "xserver listening on display ";
      if (const size_t at = text.find(marker); at != std::string::npos) {
        const size_t start = at + marker.size();
        // A log line ending in "display :1" and a newline gives ":1".
        x_display_ = text.substr(start, text.find_first_of(" \n", start) - start);
        return;
      }
    }
    // 1000 rounds of 10 ms: the wait gives up after about ten seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

WestonSession::~WestonSession() {
  kill_compositor();
  if (!runtime_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir_, ignored);
  }
}

void WestonSession::kill_compositor() {
  if (pid_ <= 0) return;
  // Its clients (the shell's panel, XWayland) end with their connection.
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::vector<std::string> WestonSession::wayland_env() const {
  return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_dir_, "SDL_VIDEODRIVER=wayland", "DISPLAY="};
}

}  // namespace orva::test
