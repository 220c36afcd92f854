#include "platform/window/sdl/sdl_platform_wayland.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace orva {

bool wayland_connection_failed(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  // Looked up in the library SDL's Wayland driver uses (none without it).
  using GetError = int (*)(struct wl_display*);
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

}  // namespace orva
