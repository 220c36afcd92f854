/*
 * Answers two questions about a Wayland session with libraries opened at run time: whether the
 * window's connection has failed, and whether libdecor has a plugin to load. A library or symbol
 * that cannot be found makes the answer false.
 */
#include "platform/window/sdl/sdl_platform_wayland.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orva {

bool wayland_connection_failed(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  // Looked up in the library SDL's Wayland driver uses (none without it).
  using GetError = int (*)(struct wl_display*);
  // The lookup runs once, on the first call, and its result is kept even when it is null.
  static const GetError get_error = [] {
    void* handle = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    return handle ? reinterpret_cast<GetError>(dlsym(handle, "wl_display_get_error")) : nullptr;
  }();
  if (!window || !get_error) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || !info.info.wl.display) {
    return false;
  }
  return get_error(info.info.wl.display) != 0;
#else
  (void)window;
  return false;
#endif
}

bool window_decoration_plugin_present() {
  // The plugins' folder: $LIBDECOR_PLUGIN_DIR, else libdecor/plugins-1 beside
  // the library itself.
  std::string folder;
  if (const char* dir = std::getenv("LIBDECOR_PLUGIN_DIR"); dir && *dir) {
    folder = dir;
  } else {
    void* handle = dlopen("libdecor-0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    Dl_info where{};
    void* symbol = dlsym(handle, "libdecor_new");
    if (!symbol || !dladdr(symbol, &where) || !where.dli_fname) return false;
    folder = std::filesystem::path(where.dli_fname).parent_path() / "libdecor" / "plugins-1";
  }
  std::error_code error;
  // With the error code passed in, a folder that cannot be opened gives an end iterator instead of
  // an exception, so the loop is skipped and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".so") return true;
  }
  return false;
}

}  // namespace orva
