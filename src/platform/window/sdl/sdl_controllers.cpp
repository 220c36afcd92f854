/*
 * Turns SDL's game controller events into InputEvent records, and plays scripted records on a
 * virtual joystick whose changes come back through SDL as events. drive needs a successful start
 * first. translate keeps open_, keyed by SDL's instance id, in step with devices that come and go;
 * drive may enter the virtual controller there early, and translate announces it later.
 */
#include "platform/window/sdl/sdl_controllers.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "platform/process/log_text.h"

namespace orva {

namespace {

// SDL numbers the standard buttons and axes in the platform's order.
static_assert(SDL_CONTROLLER_BUTTON_A == int(PadButton::A) && SDL_CONTROLLER_BUTTON_BACK == int(PadButton::Back) &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == int(PadButton::DpadRight) &&
              SDL_CONTROLLER_BUTTON_MISC1 == int(PadButton::Misc));
static_assert(SDL_CONTROLLER_AXIS_LEFTX == int(PadAxis::LeftX) &&
              SDL_CONTROLLER_AXIS_TRIGGERRIGHT == int(PadAxis::RightTrigger));

// The platform's controller ids start at 1 (0 is none); SDL's at 0.
int platform_id(SDL_JoystickID id) { return static_cast<int>(id) + 1; }

}  // namespace

// After a failure started_ stays false, so drive refuses each record and stop has nothing to undo.
bool SdlControllers::start(const std::string& mappings_file) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "orva: no game controllers: %s\n", SDL_GetError());
    return false;
  }
  started_ = true;
  struct stat st {};
  // The stat comes first because SDL would report a missing file as an error too. SDL returns the
  // number of mappings added, so 0 passes quietly and only a negative result is logged.
  if (!mappings_file.empty() && ::stat(mappings_file.c_str(), &st) == 0 &&
      SDL_GameControllerAddMappingsFromFile(mappings_file.c_str()) < 0) {
    write_log_line(stderr, "orva: ", mappings_file + ": not read as game controller mappings: " + SDL_GetError());
  }
  // Controllers already plugged in are reported as added once events run.
  return true;
}

// Handles are closed while the subsystem still runs, the virtual joystick before it is detached.
// With started_ cleared, a second call, such as the destructor's after an explicit stop, returns
// at once.
void SdlControllers::stop() {
  if (!started_) return;
  for (auto& [id, open] : open_) SDL_GameControllerClose(open.controller);
  open_.clear();
  if (virtual_) SDL_JoystickClose(virtual_);
  if (virtual_index_ >= 0) SDL_JoystickDetachVirtual(virtual_index_);
  virtual_ = nullptr;
  virtual_index_ = -1;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

std::optional<InputEvent> SdlControllers::translate(const SDL_Event& ev) {
  InputEvent e;
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // In an added event `which` is a device index; removed, button and axis events carry the
      // instance id, so open_ is keyed by that.
      SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
      if (!c) return std::nullopt;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (const auto it = open_.find(id); it != open_.end()) {
        // SDL counts opens of one controller, so this drops only the extra one; c stays valid for
        // the name below through the open that open_ holds.
        SDL_GameControllerClose(c);  // open already: kept open once, told once
        if (it->second.announced) return std::nullopt;
      } else {
        open_[id].controller = c;
      }
      open_[id].announced = true;
      e.kind = InputKind::ControllerAdded;
      e.controller = platform_id(id);
      const char* name = SDL_GameControllerName(c);
      e.text = name ? name : "game controller";
      return e;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = open_.find(ev.cdevice.which);
      if (it == open_.end()) return std::nullopt;
      SDL_GameControllerClose(it->second.controller);
      open_.erase(it);
      e.kind = InputKind::ControllerRemoved;
      e.controller = platform_id(ev.cdevice.which);
      return e;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // SDL can number buttons past Misc; they have no PadButton and make no record.
      if (ev.cbutton.button >= PAD_BUTTON_COUNT) return std::nullopt;
      e.kind = ev.type == SDL_CONTROLLERBUTTONDOWN ? InputKind::ControllerButtonDown : InputKind::ControllerButtonUp;
      e.controller = platform_id(ev.cbutton.which);
      e.control = ev.cbutton.button;
      return e;
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis >= PAD_AXIS_COUNT) return std::nullopt;
      e.kind = InputKind::ControllerAxis;
      e.controller = platform_id(ev.caxis.which);
      e.control = ev.caxis.axis;
      e.axis_value = ev.caxis.value;
      return e;
    default: return std::nullopt;
  }
}

bool SdlControllers::drive(const InputEvent& e) {
  if (!started_) return false;
  InputEvent attach;
  attach.kind = InputKind::ControllerAdded;
  switch (e.kind) {
    case InputKind::ControllerAdded:
      if (virtual_) return true;
      virtual_index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, PAD_AXIS_COUNT, PAD_BUTTON_COUNT, 0);
      if (virtual_index_ < 0) return false;
      virtual_ = SDL_JoystickOpen(virtual_index_);
      if (!virtual_) {
        SDL_JoystickDetachVirtual(virtual_index_);
        virtual_index_ = -1;
        return false;
      }
      // Opened as a controller now, so that a button set before its
      // "added" event is handled still makes an event; the record follows
      // that event.
      if (SDL_GameController* c = SDL_GameControllerOpen(virtual_index_)) {
        // announced stays false here, so translate finds this entry when the added event comes,
        // closes its own second open and still makes the record.
        open_[SDL_JoystickInstanceID(virtual_)].controller = c;
      }
      return true;
    // open_ keeps its entry for now: the removed event SDL sends after the detach lets translate
    // close the controller and make the record.
    case InputKind::ControllerRemoved:
      if (virtual_) SDL_JoystickClose(virtual_);
      if (virtual_index_ >= 0) SDL_JoystickDetachVirtual(virtual_index_);
      virtual_ = nullptr;
      virtual_index_ = -1;
      return true;
    case InputKind::ControllerButtonDown:
    case InputKind::ControllerButtonUp:
      // A script may press a button without attaching first. attach is a ControllerAdded record,
      // so the nested call goes one level deep and no further.
      if (!virtual_ && !drive(attach)) return false;
      if (SDL_JoystickSetVirtualButton(virtual_, e.control, e.kind == InputKind::ControllerButtonDown ? 1 : 0) != 0) {
        return false;
      }
      // Read at once, so that a press and its release in one step are two
      // changes rather than none.
      SDL_JoystickUpdate();
      return true;
    case InputKind::ControllerAxis:
      if (!virtual_ && !drive(attach)) return false;
      if (SDL_JoystickSetVirtualAxis(virtual_, e.control, static_cast<Sint16>(e.axis_value)) != 0) return false;
      SDL_JoystickUpdate();
      return true;
    default: return false;
  }
}

}  // namespace orva
