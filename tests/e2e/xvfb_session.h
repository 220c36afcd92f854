// An X server of its own for end-to-end tests: Xvfb on a free display
// number, started and stopped by the test, and the few X requests the tests
// make (xdotool for input; a close request sent the way a window manager
// sends it).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orva::test {

// What runs on the X server besides the test's programs; XWayland is the X
// server of a weston (nested in an Xvfb), which manages the X windows.
enum class Desktop { Bare, Openbox, XWayland };

class WestonSession;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

class XvfbSession {
 public:
  // Starts Xvfb with a screen of `width` x `height` (and openbox when asked);
  // ok() is false when either is not installed or does not start.
  explicit XvfbSession(Desktop desktop = Desktop::Bare, int width = 1280, int height = 1024);
  ~XvfbSession();
  bool ok() const { return weston_ ? !display_.empty() : pid_ > 0 && (desktop_ == Desktop::Bare || wm_pid_ > 0); }
  const std::string& display() const { return display_; }  // ":N"
  Desktop desktop() const { return desktop_; }

  // Ends the X server at once (SIGKILL), as a crash or a logout does.
  void kill_server();

  // Runs xdotool with `args` (bounded by a timeout); its standard output.
  std::optional<std::string> xdotool(const std::vector<std::string>& args) const;
  // The id of the window named `name`, waiting up to `timeout`.
  std::optional<std::string> find_window(const std::string& name, std::chrono::milliseconds timeout) const;
  // A window that declares itself transient for `window_id` (a dialog of
  // it), waiting up to `timeout`.
  std::optional<std::string> find_dialog_of(const std::string& window_id, std::chrono::milliseconds timeout) const;
  // Sends WM_DELETE_WINDOW to the window, as its close button does.
  bool send_close_request(const std::string& window_id) const;
  // The window's client area in root coordinates, as the server has it.
  std::optional<Geometry> client_geometry(const std::string& window_id) const;
  // The decorations a window manager put around it (left, right, top,
  // bottom in x, width, y, height); all 0 without one.
  Geometry frame_extents(const std::string& window_id) const;

 private:
  bool start_server(int display_number, int width, int height);
  bool start_window_manager();
  Desktop desktop_;
  std::unique_ptr<WestonSession> weston_;
  pid_t pid_ = -1;
  pid_t wm_pid_ = -1;
  std::string display_;
};

bool have_program(const std::string& name);

// Reads an 8-bit RGB or RGBA PNG; empty on failure.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;         // 3 bytes a pixel
  uint32_t at(int x, int y) const;  // 0xRRGGBB
};
Picture read_png(const std::string& path);

}  // namespace orva::test
