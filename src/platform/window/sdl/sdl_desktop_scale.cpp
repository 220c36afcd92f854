/*
 * Gathers what the session says about its scale (SDL's video driver, two environment variables
 * and, under X11, the resource database) into DesktopScaleHints, and leaves the choice to
 * desktop_scale. SDL's video must be running first, since the driver's name decides which hints
 * are read.
 */
#include "platform/window/sdl/sdl_desktop_scale.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/window/desktop_scale.h"

namespace orva {

namespace {

// The X server's resource database (xrdb), through the X library SDL's X11
// driver uses; empty without one.
std::string x_resources() {
  using Open = void* (*)(const char*);
  using Close = int (*)(void*);
  using Resources = char* (*)(void*);
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return {};
  const auto open = reinterpret_cast<Open>(dlsym(lib, "XOpenDisplay"));
  const auto close = reinterpret_cast<Close>(dlsym(lib, "XCloseDisplay"));
  const auto resources = reinterpret_cast<Resources>(dlsym(lib, "XResourceManagerString"));
  std::string out;
  if (open && close && resources) {
    if (void* display = open(nullptr)) {
      // The text belongs to the display connection, so it is copied before close ends that
      // connection.
      if (const char* text = resources(display)) out = text;
      close(display);
    }
  }
  // Kept loaded: SDL's driver uses the same library.
  return out;
}

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int sdl_desktop_scale() {
  DesktopScaleHints hints;
  const char* driver = SDL_GetCurrentVideoDriver();
  hints.wayland = driver && std::strcmp(driver, "wayland") == 0;
  hints.gdk_scale = variable("GDK_SCALE");
  hints.qt_scale_factor = variable("QT_SCALE_FACTOR");
  // Only the x11 driver justifies opening a second connection to the X server; with another
  // driver, or none, xft_dpi keeps its default.
  if (!hints.wayland && driver && std::strcmp(driver, "x11") == 0) hints.xft_dpi = xft_dpi_in(x_resources());
  return desktop_scale(hints);
}

}  // namespace orva
