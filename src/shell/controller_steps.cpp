#include "shell/controller_steps.h"

#include "shell/controller_settings.h"

namespace orva {

std::string controller_step_text(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::ControllerAdded: return e.text.empty() ? "padconnect" : "padconnect " + e.text;
    case InputKind::ControllerRemoved: return "paddisconnect";
    case InputKind::ControllerButtonDown:
    case InputKind::ControllerButtonUp:
      if (e.control < 0 || e.control >= PAD_BUTTON_COUNT) return {};
      return std::string(e.kind == InputKind::ControllerButtonDown ? "paddown " : "padup ") +
             pad_button_name(static_cast<PadButton>(e.control));
    case InputKind::ControllerAxis:
      if (e.control < 0 || e.control >= PAD_AXIS_COUNT) return {};
      return std::string("padaxis ") + pad_axis_name(static_cast<PadAxis>(e.control)) + " " +
             std::to_string(e.axis_value);
    default: return {};
  }
}

}  // namespace orva
