/*
 * Asks the X server for a window's real rectangle and records errors about windows that have
 * vanished. The X functions are looked up at run time, once, and shared by the query and the error
 * handler. The handler only sets a flag, which the caller collects later with
 * x11_take_window_lost. Builds without SDL's X11 driver get the neutral answers.
 */
#include "platform/window/sdl/sdl_platform_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace orva {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The few X library calls used here, looked up in the library SDL uses for
// its X11 driver (none of them when it is not installed).
struct XLibrary {
  decltype(&XGetGeometry) get_geometry = nullptr;
  decltype(&XTranslateCoordinates) translate = nullptr;
  decltype(&XSetErrorHandler) set_error_handler = nullptr;
  decltype(&XGetErrorText) get_error_text = nullptr;
};

// The static is filled on the first call. The handle is never closed, since the pointers lead into
// the library; a failed lookup leaves its pointer null, so callers test before use.
const XLibrary& xlib() {
  static const XLibrary lib = [] {
    XLibrary l;
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return l;
    l.get_geometry = reinterpret_cast<decltype(&XGetGeometry)>(dlsym(handle, "XGetGeometry"));
    l.translate = reinterpret_cast<decltype(&XTranslateCoordinates)>(dlsym(handle, "XTranslateCoordinates"));
    l.set_error_handler = reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(handle, "XSetErrorHandler"));
    l.get_error_text = reinterpret_cast<decltype(&XGetErrorText)>(dlsym(handle, "XGetErrorText"));
    return l;
  }();
  return lib;
}

std::atomic<bool> window_lost{false};

// Xlib ignores the returned value; what matters is that the handler returns, because the default
// one exits.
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

bool x11_handles(SDL_Window* window, Display*& display, Window& xwindow) {
  if (!window) return false;
  SDL_SysWMinfo info;
  // SDL compares this version with its own before filling the structure, so it must be set before
  // the query.
  SDL_VERSION(&info.version);
  // The subsystem is checked before the x11 member of the union is read.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

#endif

}  // namespace

std::optional<PointRect> x11_client_rect(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!xlib().get_geometry || !xlib().translate || !x11_handles(window, display, xwindow)) return std::nullopt;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // XGetGeometry gives x and y relative to the parent, which may be a window manager's frame. The
  // translation of the client's own (0, 0) to the root then overwrites them: a client at (4, 24)
  // in a frame at (100, 50) yields (104, 74).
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

bool x11_take_window_lost() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Reads and clears in one atomic step, so an error recorded in between is not lost.
  return window_lost.exchange(false);
#else
  return false;
#endif
}

}  // namespace orva
