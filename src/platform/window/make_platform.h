// The window platform's one factory: code above the platform names the
// variant it wants and gets the Platform interface, never the variant's
// headers.
#pragma once

#include <memory>
#include <string>

#include "platform/window/platform.h"

namespace orva {

enum class PlatformVariant {
  headless,  // no window: events from the caller, frames go nowhere
  sdl,       // the SDL2 desktop window
};

// What the SDL2 desktop is opened with.
struct SdlOptions {
  int scale = 1;               // window points per screen pixel; 0: the desktop's (sdl_desktop_scale.h)
  std::string screenshot_dir;  // empty: the user's pictures folder
  bool log_screenshots = true;
  std::string controller_mappings;  // the player's game controller mappings (gamecontrollerdb.txt)
};

struct PlatformOptions {
  int screen_width = 1024;  // headless: the size of its one display
  int screen_height = 768;
  bool free_running = false;  // headless: ticks as often as the client takes them (HeadlessPlatform)
  SdlOptions sdl;
};

// nullptr (and `error`) when the variant cannot start: sdl without a display.
std::unique_ptr<Platform> make_platform(PlatformVariant variant, const PlatformOptions& options, std::string& error);

}  // namespace orva
