/*
 * Builds the table of keys for the runtime's shortcuts and the controller, each with a store that
 * checks a value and writes it into the caller's settings. A store returns an empty string when it
 * took the value, else the reason it refused. The stores hold references into `keys` and
 * `controller`, so both must outlive the returned table.
 */
#include "config/player_keys.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace orva {

namespace {

// Names kept alive for the OptionSpecs, which hold plain pointers.
const std::vector<std::string>& button_keys() {
  // Built on the first call and const from then on, so the c_str() pointers handed out keep
  // pointing at the same strings.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
      out.push_back(std::string("controller-") + pad_button_name(PadButton(b)));
    return out;
  }();
  return names;
}

OptionStore chord_into(KeyChord& field) {
  return [&field](const std::string& v) {
    // Parsed into a local first, so a refused value leaves the field as it was.
    KeyChord chord;
    if (!parse_key_chord(v, chord)) return "unknown key " + v + " (e.g. ctrl+q, alt+return, f11)";
    field = chord;
    return std::string();
  };
}

OptionStore whole_into(int& field, long low, long high) {
  return [&field, low, high](const std::string& v) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 10);
    // strtol reads an empty string as 0, which the dead zone's range would let through, hence the
    // empty check. "15%" stops at '%' and is refused; a number too large for long sets errno.
    if (v.empty() || *end != '\0' || errno != 0 || n < low || n > high) {
      return "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    }
    field = static_cast<int>(n);
    return std::string();
  };
}

}  // namespace

std::vector<OptionSpec> player_keys(RuntimeKeys& keys, ControllerSettings& controller) {
  std::vector<OptionSpec> out = {
      {"quit-key", 0, "KEY", "the runtime's quit key", chord_into(keys.quit)},
      {"fullscreen-key", 0, "KEY", "the key that enters and leaves full screen", chord_into(keys.full_screen)},
      {"screenshot-key", 0, "KEY", "the key that saves a screenshot", chord_into(keys.screenshot)},
      {"controller", 0, "NAME", "the game controller whose name holds NAME (none: no controller)",
       [&controller](const std::string& v) {
         // Both fields are set each time, so a game's own NAME undoes a "none" from the defaults.
         controller.enabled = v != "none";
         controller.choose = v == "none" ? std::string() : v;
         return std::string();
       }},
      {"controller-speed", 0, "N", "pointer speed", whole_into(controller.speed, 1, 10000)},
      {"controller-dead-zone", 0, "N", "dead zone in percent", whole_into(controller.dead_zone, 0, 90)},
      {"controller-slow", 0, "N", "slow speed in percent", whole_into(controller.slow, 1, 100)},
  };
  for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
    // A reference to the array element, not to the loop variable: the store below still reaches
    // its own button after the loop.
    PadBinding& binding = controller.buttons[size_t(b)];
    out.push_back(
        {button_keys()[size_t(b)].c_str(), 0, "TARGET", "what the button does", [&binding](const std::string& v) {
           if (!parse_pad_binding(v, binding)) {
             return "unknown target " + v +
                    " (a key such as space or ctrl+s, mouse-left, mouse-right, "
                    "mouse-middle or none)";
           }
           return std::string();
         }});
  }
  return out;
}

}  // namespace orva
