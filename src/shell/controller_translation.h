// Game controllers turned into the keys and mouse a game knows. The platform
// reports controllers as they come and go, and their buttons and axes; one
// controller is in use at a time (the first attached, or the first whose
// name holds the configured part), and its buttons become key and mouse
// button events (a button held on a key repeats as a held key does), its left
// stick pointer motion (on every tick, for as long as it is held), as
// ControllerSettings say. Back and Start held together are
// the runtime's own: they ask the game to quit, as Ctrl+Q does. Plain logic,
// main thread only; the events it makes go to `output`, the input
// translation's own entry, so they are handled exactly as typed ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/platform.h"
#include "shell/controller_settings.h"

namespace orva {

class ControllerTranslator {
 public:
  using Output = std::function<RuntimeCommand(const InputEvent&)>;
  // Moves the desktop's pointer where the stick took it.
  using Warp = std::function<void(int x, int y)>;

  ControllerTranslator(Output output, Warp warp) : output_(std::move(output)), warp_(std::move(warp)) {}

  void set_settings(const ControllerSettings& settings) { settings_ = settings; }
  const ControllerSettings& settings() const { return settings_; }

  // A controller event (InputKind::Controller*); returns the runtime command
  // it stands for.
  RuntimeCommand handle(const InputEvent& e);
  // Where the pointer is now (the mouse moved it, or a button was pressed).
  void pointer_seen(int x, int y) {
    x_ = x;
    y_ = y;
  }
  // `elapsed_ms` have passed: the stick moves the pointer inside `view`, and
  // keys held long enough repeat.
  void tick(int elapsed_ms, ViewSize view);

  // A held key repeats after this long, then this often.
  static constexpr int REPEAT_DELAY_MS = 500;
  static constexpr int REPEAT_EVERY_MS = 33;

  // The controller in use (0: none) and how many are attached.
  int active() const { return active_; }
  size_t attached() const { return attached_.size(); }

 private:
  struct Attached {
    int id;
    std::string name;
  };
  bool preferred(const std::string& name) const;
  void choose(int id);
  RuntimeCommand button(PadButton b, bool down);
  RuntimeCommand act(const PadBinding& binding, bool down, bool repeat = false);
  void repeat_keys(int elapsed_ms);
  // Releases everything the controller in use holds down.
  void release_all();

  Output output_;
  Warp warp_;
  ControllerSettings settings_;
  std::vector<Attached> attached_;
  int active_ = 0;
  std::array<bool, PAD_BUTTON_COUNT> held_{};
  std::array<int, PAD_BUTTON_COUNT> repeat_in_ms_{};  // until a held key's next repeat
  std::array<int, PAD_AXIS_COUNT> axes_{};
  bool chord_taken_ = false;  // Back+Start asked once; again only after both are up
  int x_ = 0, y_ = 0;
  double carry_x_ = 0.0, carry_y_ = 0.0;  // movement smaller than a pixel, kept for the next tick
};

}  // namespace orva
