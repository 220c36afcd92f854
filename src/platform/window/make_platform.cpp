/*
 * Builds the chosen platform behind the common interface; only the SDL branch is handed `error`.
 */
#include "platform/window/make_platform.h"

#include "platform/window/headless/headless_platform.h"
#include "platform/window/sdl/sdl_platform.h"

namespace orva {

std::unique_ptr<Platform> make_platform(PlatformVariant variant, const PlatformOptions& options, std::string& error) {
  switch (variant) {
    case PlatformVariant::headless: {
      auto headless = std::make_unique<HeadlessPlatform>(options.screen_width, options.screen_height);
      // Set while the concrete type is at hand, since Platform has no such setter.
      headless->set_free_running(options.free_running);
      return headless;
    }
    case PlatformVariant::sdl: return SdlPlatform::create(options.sdl, error);
  }
  return nullptr;
}

}  // namespace orva
