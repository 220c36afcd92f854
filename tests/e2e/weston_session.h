// A Wayland compositor of the test's own: weston nested in an Xvfb of its
// own through weston's X11 backend (its headless backend crashes SDL), with
// a runtime folder of its own, optionally with XWayland for X clients.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "xvfb_session.h"

namespace orva::test {

class WestonSession {
 public:
  // ok() is false when Xvfb or weston is not installed or does not start.
  explicit WestonSession(bool xwayland = false, int width = 1200, int height = 900);
  ~WestonSession();
  bool ok() const { return pid_ > 0 && (!xwayland_ || !x_display_.empty()); }
  // The environment a Wayland client needs (SDL on its Wayland driver).
  std::vector<std::string> wayland_env() const;
  // XWayland's display (":N"), when started with it.
  const std::string& x_display() const { return x_display_; }
  // Ends the compositor at once, as a crash or a logout does.
  void kill_compositor();

 private:
  XvfbSession host_;
  bool xwayland_;
  pid_t pid_ = -1;
  std::string runtime_dir_, socket_, log_, x_display_;
};

}  // namespace orva::test
