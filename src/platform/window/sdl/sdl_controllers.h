// Game controllers through SDL's GameController API: every controller SDL
// has a mapping for (its own database, the player's gamecontrollerdb.txt,
// SDL_GAMECONTROLLERCONFIG) is opened as it is plugged in and closed as it
// goes, and its events become the platform's controller records; which
// controller is used, and for what, is the shell's translation. A virtual
// controller (SDL's virtual joystick) lets scripts drive the same path.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "platform/window/platform_events.h"

namespace orva {

class SdlControllers {
 public:
  SdlControllers() = default;
  SdlControllers(const SdlControllers&) = delete;
  SdlControllers& operator=(const SdlControllers&) = delete;
  ~SdlControllers() { stop(); }

  // Starts SDL's game controller subsystem with the extra mappings in
  // `mappings_file` (skipped when it does not exist; a damaged one is one
  // line on standard error). False when SDL cannot, which leaves the game
  // without controllers but running.
  bool start(const std::string& mappings_file);
  // Closes every controller and the subsystem (before SDL_Quit).
  void stop();

  // The record an SDL event stands for, when it is a controller's.
  std::optional<InputEvent> translate(const SDL_Event& e);

  // Plays a controller record (a script's step) on the virtual controller:
  // ControllerAdded attaches it, ControllerRemoved detaches it, buttons and
  // axes set its state; SDL then reports it as any controller. False when
  // SDL has no virtual controllers.
  bool drive(const InputEvent& e);

 private:
  struct Open {
    SDL_GameController* controller = nullptr;
    bool announced = false;  // its ControllerAdded record was made
  };
  bool started_ = false;
  std::map<SDL_JoystickID, Open> open_;
  SDL_Joystick* virtual_ = nullptr;  // the script's controller, while attached
  int virtual_index_ = -1;
};

}  // namespace orva
