/*
 * Runs a private X display for a test and looks at it from outside the program under test. The
 * constructor forks Xvfb on a free display number, with openbox on top if asked, or takes the
 * display of a weston session; the destructor takes it all down again. In between, the query
 * methods open a short-lived connection to display_ themselves or run xdotool against it, so they
 * keep no X state between calls. Window ids travel between them as decimal strings, the form in
 * which xdotool prints them. The PNG reader at the end turns screenshots into pixels that tests
 * can compare.
 */
#include "xvfb_session.h"

#include "weston_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace orva::test {

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Walks PATH entry by entry and accepts the first directory holding an executable of that name.
// With "/usr/bin:/bin" the first colon is at 8, so the second entry starts at 9 and, having no
// colon after it, ends the loop. Empty entries are skipped.
bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// When a needed program is missing, the constructor returns early and leaves no server running.
// For XWayland the server belongs to weston_, so pid_ and wm_pid_ play no part there.
XvfbSession::XvfbSession(Desktop desktop, int width, int height) : desktop_(desktop) {
  if (!have_program("Xvfb")) return;
  if (desktop == Desktop::XWayland) {
    if (!have_program("weston")) return;
    weston_ = std::make_unique<WestonSession>(true, width, height);
    if (weston_->ok()) display_ = weston_->x_display();
    return;
  }
  if (desktop == Desktop::Openbox && !have_program("openbox")) return;
  // Starting from the process id spreads parallel tests over 90 to 189: process 12345 begins at
  // 135.
  int n = 90 + static_cast<int>(::getpid() % 100);
  // Parallel test processes may pick the same number: a server that dies at
  // once lost the race, and the next number is tried.
  for (int attempt = 0; attempt < 20; ++attempt, ++n) {
    while (exists("/tmp/.X11-unix/X" + std::to_string(n)) || exists("/tmp/.X" + std::to_string(n) + "-lock")) ++n;
    if (start_server(n, width, height)) break;
  }
  if (pid_ > 0 && desktop == Desktop::Openbox) start_window_manager();
}

namespace {

// Whether a window manager has named itself on the root window.
bool window_manager_running(Display* d) {
  // True means the atom is looked up but not created; None then shows that no client has ever used
  // the name.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                        &after, &data) == Success &&
                     n == 1;
  if (data) XFree(data);
  return found;
}

}  // namespace

bool XvfbSession::start_window_manager() {
  wm_pid_ = ::fork();
  if (wm_pid_ == 0) {
    std::freopen("/dev/null", "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // From here the parent polls for up to about ten seconds (1000 rounds of 10 ms).
  if (wm_pid_ < 0) return false;
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return false;
  // The manager answers once it has taken the screen; that can take a while
  // on a loaded machine.
  bool running = false;
  for (int i = 0; i < 1000 && !running; ++i) {
    running = window_manager_running(d);
    // Reaping an openbox that exited early ends the wait at once, and -1 keeps the destructor from
    // signalling a process id that is no longer ours.
    if (::waitpid(wm_pid_, nullptr, WNOHANG) == wm_pid_) {
      wm_pid_ = -1;
      break;
    }
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(d);
  if (!running && wm_pid_ > 0) {
    ::kill(wm_pid_, SIGKILL);
    ::waitpid(wm_pid_, nullptr, 0);
    wm_pid_ = -1;
  }
  return running;
}

namespace {

// The process id in the X server lock file of display number `n` (0 when
// there is none).
pid_t lock_owner(const std::string& n) {
  std::ifstream in("/tmp/.X" + n + "-lock");
  // Stays 0 when the file cannot be read, which never equals a child's process id, so start_server
  // goes on waiting.
  long pid = 0;
  in >> pid;
  return static_cast<pid_t>(pid);
}

}  // namespace

// Returns true only once our own child answers on display `n`. On failure the child has been
// reaped and pid_ is negative, so the constructor can try another number.
bool XvfbSession::start_server(int n, int width, int height) {
  display_ = ":" + std::to_string(n);
  pid_ = ::fork();
  if (pid_ == 0) {
    std::freopen("/dev/null", "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: the server would otherwise reset when its last client (the
    // check below) leaves, and refuse the next one while it does.
    ::execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) return false;
  const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
  for (int i = 0; i < 500; ++i) {
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    // The server that holds the display writes its process id into the lock
    // file; another test's server of the same number would answer too.
    if (exists(socket) && lock_owner(display_.substr(1)) == pid_) {
      // The socket exists before the server answers; wait for an answer.
      if (Display* d = XOpenDisplay(display_.c_str())) {
        XCloseDisplay(d);
        // Checked again after the connection: if our child has died meanwhile, the answer may have
        // come from another server.
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
          pid_ = -1;
          return false;
        }
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

// Clients go before the server: weston and openbox are stopped first. Xvfb then gets about two
// seconds to end on SIGTERM, which lets it remove its socket and lock file, before SIGKILL.
XvfbSession::~XvfbSession() {
  weston_.reset();
  if (wm_pid_ > 0) {
    ::kill(wm_pid_, SIGKILL);
    ::waitpid(wm_pid_, nullptr, 0);
  }
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void XvfbSession::kill_server() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Tells the destructor that there is no server left to stop.
  pid_ = -1;
}

std::optional<std::string> XvfbSession::xdotool(const std::vector<std::string>& args) const {
  std::string cmd = "DISPLAY=" + display_ + " timeout 10 xdotool";
  // Single quotes keep an argument with spaces, such as "Test Game", in one piece through the
  // shell.
  for (const std::string& a : args) cmd += " '" + a + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) out += buf.data();
  // release() hands the pipe over, so that it is closed once and its exit status can be read; a
  // timeout or a failed xdotool gives nullopt.
  const int st = ::pclose(pipe.release());
  if (st != 0) return std::nullopt;
  return out;
}

std::optional<std::string> XvfbSession::find_window(const std::string& name, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (auto out = xdotool({"search", "--onlyvisible", "--name", name})) {
      // Several windows may match, one id per line; the first is taken.
      const std::string id = out->substr(0, out->find('\n'));
      if (!id.empty()) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::optional<std::string> XvfbSession::find_dialog_of(const std::string& window_id,
                                                       std::chrono::milliseconds timeout) const {
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return std::nullopt;
  const Window owner = std::strtoul(window_id.c_str(), nullptr, 10);
  std::optional<std::string> found;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!found && std::chrono::steady_clock::now() < end) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n && !found; ++i) {
        Window for_window = 0;
        XWindowAttributes attrs{};
        // A dialog names its owner in the transient-for hint. Requiring IsViewable skips one that
        // is created but not yet on screen.
        if (XGetTransientForHint(d, children[i], &for_window) && for_window == owner &&
            XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable) {
          found = std::to_string(children[i]);
        }
      }
      if (children) XFree(children);
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(d);
  return found;
}

bool XvfbSession::send_close_request(const std::string& window_id) const {
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return false;
  const Window w = std::strtoul(window_id.c_str(), nullptr, 10);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window. Success means it was sent, not that the program acted on it.
  const Status s = XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
  return s != 0;
}

std::optional<Geometry> XvfbSession::client_geometry(const std::string& window_id) const {
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return std::nullopt;
  const Window w = std::strtoul(window_id.c_str(), nullptr, 10);
  std::optional<Geometry> g;
  XWindowAttributes attrs{};
  Window child = 0;
  int x = 0, y = 0;
  // The attributes give a position relative to the parent, which is the decoration frame once a
  // window manager has reparented the window; translating the corner 0, 0 gives root coordinates.
  if (XGetWindowAttributes(d, w, &attrs) && XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
    g = Geometry{x, y, attrs.width, attrs.height};
  }
  XCloseDisplay(d);
  return g;
}

// The result is four border widths rather than a rectangle: x is left, y top, width right and
// height bottom. All stay at Geometry's defaults while the property is not set.
Geometry XvfbSession::frame_extents(const std::string& window_id) const {
  Geometry e;
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return e;
  const Window w = std::strtoul(window_id.c_str(), nullptr, 10);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", True);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (extents != None &&
      XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      n == 4 && format == 32) {
    // Xlib returns format 32 items as longs, even where a long has 64 bits. The property's order
    // is left, right, top, bottom, so 1, 1, 20, 5 becomes {1, 20, 1, 5}.
    const long* v = reinterpret_cast<const long*>(data);
    e = {static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3])};
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return e;
}

uint32_t Picture::at(int x, int y) const {
  // No real pixel can equal this value, since a packed colour leaves the top byte 0.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  // Rows are stored without padding, three bytes a pixel: in a picture 1000 wide, point 10, 10
  // starts at byte 30030.
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
}

Picture read_png(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // Must be set before PNG_IMAGE_SIZE, which computes the buffer from it; libpng converts whatever
  // the file holds to 8-bit RGB.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) return p;
  // Filled in only after the whole read succeeded, so a failure returns the picture as it was
  // constructed.
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgb = std::move(buf);
  return p;
}

}  // namespace orva::test
