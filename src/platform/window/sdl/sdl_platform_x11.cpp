/*
 * Asks the X server about the window through Xlib functions looked up at run time, and takes over
 * Xlib's error reports. The queries that need those functions check that they were found, then get
 * the display and window from SDL, and return a fallback when either step fails. The error
 * handlers run inside Xlib calls, so a lost window is only recorded in a shared flag, read and
 * cleared later, while a lost connection goes to a registered callback.
 */
#include "platform/window/sdl/sdl_platform_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace orva {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The few X library calls used here, looked up in the library SDL uses for
// its X11 driver (none of them when it is not installed).
struct XLibrary {
  decltype(&XGetGeometry) get_geometry = nullptr;
  decltype(&XTranslateCoordinates) translate = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
  decltype(&XGetErrorText) get_error_text = nullptr;
  decltype(&XInternAtom) intern_atom = nullptr;
  decltype(&XGetWindowProperty) get_property = nullptr;
  decltype(&XFree) free = nullptr;
};

// A pointer stays null when the library or that symbol is missing, so callers test the ones they
// need first. The handle is never closed, which keeps the pointers valid.
const XLibrary& xlib() {
  static const XLibrary lib = [] {
    XLibrary l;
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return l;
    l.get_geometry = reinterpret_cast<decltype(&XGetGeometry)>(dlsym(handle, "XGetGeometry"));
    l.translate = reinterpret_cast<decltype(&XTranslateCoordinates)>(dlsym(handle, "XTranslateCoordinates"));
    l.set_error_handler = reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(handle, "XSetErrorHandler"));
    l.set_io_error_handler = reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(handle, "XSetIOErrorHandler"));
    l.get_error_text = reinterpret_cast<decltype(&XGetErrorText)>(dlsym(handle, "XGetErrorText"));
    l.intern_atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(handle, "XInternAtom"));
    l.get_property = reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(handle, "XGetWindowProperty"));
    l.free = reinterpret_cast<decltype(&XFree)>(dlsym(handle, "XFree"));
    return l;
  }();
  return lib;
}

std::atomic<bool> window_lost{false};
void (*connection_lost)() = nullptr;

// Xlib does not expect to continue after this handler, so the process ends here if no callback is
// set or the callback returns. _Exit runs no static destructors or atexit handlers, which might
// still use the dead connection.
int on_connection_lost(Display*) {
  if (connection_lost) connection_lost();
  std::fprintf(stderr, "orva: the connection to the X server was lost\n");
  std::_Exit(1);
}

// Xlib's default handler would end the process; returning from this one lets the program go on
// after a refused request.
int record_error(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) {
    window_lost.store(true);
    return 0;
  }
  char text[160] = "";
  if (xlib().get_error_text) xlib().get_error_text(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "orva: the X server refused a request (%s, request %d)\n", text,
               static_cast<int>(e->request_code));
  return 0;
}

// The outputs may be used only when this returns true; a window of another video driver leaves
// them untouched.
bool x11_handles(SDL_Window* window, Display*& display, Window& xwindow) {
  if (!window) return false;
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the structure the caller was built with, so it
  // must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

// The 32-bit values (at most `max`) of property `name` of `window`, of type
// `type`; empty when it is not there.
std::vector<unsigned long> property_values(Display* display, Window window, const char* name, Atom type, long max) {
  const XLibrary& x = xlib();
  std::vector<unsigned long> out;
  // True looks up an existing atom without creating one, so None means that no property of this
  // name can exist.
  const Atom property = x.intern_atom(display, name, True);
  if (property == None) return out;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (x.get_property(display, window, property, 0, max, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib delivers items of format 32 as longs, 8 bytes each on 64-bit Linux, so reading them as
    // 32-bit integers would split the values.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) x.free(data);
  return out;
}

#endif

}  // namespace

int x11_connection_fd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  return x11_handles(window, display, xwindow) ? ConnectionNumber(display) : -1;
#else
  (void)window;
  return -1;
#endif
}

bool x11_full_screen_supported(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  const XLibrary& x = xlib();
  // When the question cannot be put to an X server the answer is true, so other video drivers are
  // not denied full screen.
  if (!x.intern_atom || !x.get_property || !x.free || !x11_handles(window, display, xwindow)) return true;
  const Window root = DefaultRootWindow(display);
  // A window manager following the EWMH convention sets this property on the root window; without
  // it there is none to carry out the switch.
  if (property_values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty()) return false;
  const Atom state = x.intern_atom(display, "_NET_WM_STATE_FULLSCREEN", True);
  const std::vector<unsigned long> supported = property_values(display, root, "_NET_SUPPORTED", XA_ATOM, 4096);
  return state != None && std::find(supported.begin(), supported.end(), state) != supported.end();
#else
  (void)window;
  return true;
#endif
}

std::optional<PointBorders> x11_frame_extents(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  const XLibrary& x = xlib();
  if (!x.intern_atom || !x.get_property || !x.free || !x11_handles(window, display, xwindow)) return std::nullopt;
  const auto v = property_values(display, xwindow, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (v.size() != 4) return std::nullopt;
  // The property holds left, right, top, bottom, but the result is filled as top, left, bottom,
  // right: 1, 2, 30, 3 becomes 30, 1, 3, 2.
  return PointBorders{static_cast<int>(v[2]), static_cast<int>(v[0]), static_cast<int>(v[3]), static_cast<int>(v[1])};
#else
  (void)window;
  return std::nullopt;
#endif
}

std::optional<PointRect> x11_client_rect(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!xlib().get_geometry || !xlib().translate || !x11_handles(window, display, xwindow)) return std::nullopt;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // The first call gives a position relative to the parent, which may be the window manager's
  // frame. The second overwrites it with the position on the root window: a client at (1, 30) in a
  // borderless frame at (100, 200) gives (101, 230).
  if (!xlib().get_geometry(display, xwindow, &root, &x, &y, &width, &height, &border, &depth) ||
      !xlib().translate(display, xwindow, root, 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return PointRect{x, y, static_cast<int>(width), static_cast<int>(height)};
#else
  (void)window;
  return std::nullopt;
#endif
}

void x11_catch_errors() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (xlib().set_error_handler) xlib().set_error_handler(record_error);
#endif
}

void x11_on_connection_lost(void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Stored before the handler is installed, so the handler cannot run without it.
  connection_lost = lost;
  if (xlib().set_io_error_handler) xlib().set_io_error_handler(on_connection_lost);
#else
  (void)lost;
#endif
}

bool x11_take_window_lost() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Reading and clearing in one step keeps a loss recorded in between from being wiped unseen.
  return window_lost.exchange(false);
#else
  return false;
#endif
}

}  // namespace orva
