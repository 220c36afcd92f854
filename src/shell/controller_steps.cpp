/*
 * Turns the controller steps of a script into input events, and a controller event back into a
 * step. Parsing lowers the words, picks the action by its first word, checks the word count and
 * ranges, and only then appends records, so a step written wrongly adds nothing to the output. The
 * records carry the script's own controller id. In the other direction axes are written at their
 * raw value with padaxis, so that playing a recording gives the same numbers again.
 */
#include "shell/controller_steps.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

#include "shell/controller_settings.h"

namespace orva {

namespace {

// `control` is the button or axis number, depending on the kind. Without the shared id the
// translator would not take a button or axis record as coming from the controller in use.
InputEvent record(InputKind kind, int control = 0, int value = 0) {
  InputEvent e;
  e.kind = kind;
  e.controller = SCRIPT_CONTROLLER_ID;
  e.control = control;
  e.axis_value = value;
  return e;
}

bool whole(const std::string& s, long low, long high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The empty test is needed because strtol stops at once on "", where *end is already the
  // terminator, and the result would pass as 0. "12x" fails on *end. A number too long for a long
  // comes back as the type's limit, which the range test refuses.
  if (s.empty() || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// A percentage of an axis's travel as its raw value.
int axis_value(int percent) { return percent < 0 ? percent * 32768 / 100 : percent * 32767 / 100; }

}  // namespace

InputEvent script_controller_added() {
  InputEvent e = record(InputKind::ControllerAdded);
  e.text = SCRIPT_CONTROLLER_NAME;
  return e;
}

std::optional<bool> parse_controller_step(const std::vector<std::string>& written, std::vector<InputEvent>& out,
                                          std::string& error) {
  if (written.empty()) return std::nullopt;
  std::vector<std::string> w = written;  // in lower case but for a controller's name
  for (std::string& word : w) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::string& action = w[0];
  // Returning false here means a controller step written wrongly; an empty optional means the
  // action belongs to someone else.
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (action == "padconnect") {
    InputEvent e = script_controller_added();
    if (w.size() > 1) {
      e.text.clear();
      // The name is joined from the words as written, because `w` has lost their case. Runs of
      // blanks between words become a single one.
      for (size_t i = 1; i < w.size(); ++i) e.text += (i > 1 ? " " : "") + written[i];
    }
    out.push_back(e);
    return true;
  }
  if (action == "paddisconnect") {
    if (w.size() != 1) return fail("expected: paddisconnect");
    out.push_back(record(InputKind::ControllerRemoved));
    return true;
  }
  if (action == "pad" || action == "paddown" || action == "padup") {
    PadButton b{};
    if (w.size() != 2) return fail("expected: " + action + " BUTTON");
    if (!parse_pad_button(w[1], b)) return fail("unknown controller button " + w[1]);
    // `pad` passes both tests and gives a down followed by an up; `paddown` and `padup` pass one
    // each.
    if (action != "padup") out.push_back(record(InputKind::ControllerButtonDown, int(b)));
    if (action != "paddown") out.push_back(record(InputKind::ControllerButtonUp, int(b)));
    return true;
  }
  if (action == "padaxis") {
    PadAxis a{};
    int value = 0;
    if (w.size() != 3) return fail("expected: padaxis AXIS VALUE");
    if (!parse_pad_axis(w[1], a)) return fail("unknown controller axis " + w[1]);
    if (!whole(w[2], -32768, 32767, value)) return fail("an axis value is from -32768 to 32767");
    out.push_back(record(InputKind::ControllerAxis, int(a), value));
    return true;
  }
  if (action == "stick") {
    int x = 0, y = 0;
    if (w.size() != 4 || (w[1] != "left" && w[1] != "right")) return fail("expected: stick left|right X Y");
    if (!whole(w[2], -100, 100, x) || !whole(w[3], -100, 100, y)) return fail("a stick is at -100 to 100 percent");
    const bool left = w[1] == "left";
    // Both axes are sent each time, so a stick step replaces the whole position. For example,
    // `stick left 100 -50` gives LeftX 32767 and LeftY -16384.
    out.push_back(record(InputKind::ControllerAxis, int(left ? PadAxis::LeftX : PadAxis::RightX), axis_value(x)));
    out.push_back(record(InputKind::ControllerAxis, int(left ? PadAxis::LeftY : PadAxis::RightY), axis_value(y)));
    return true;
  }
  if (action == "trigger") {
    int n = 0;
    if (w.size() != 3 || (w[1] != "left" && w[1] != "right")) return fail("expected: trigger left|right N");
    if (!whole(w[2], 0, 100, n)) return fail("a trigger is at 0 to 100 percent");
    // Division drops the fraction: 50 gives 16383, one short of the 16384 from which the
    // translator counts the left trigger as held, while 51 gives 16711.
    out.push_back(record(InputKind::ControllerAxis, int(w[1] == "left" ? PadAxis::LeftTrigger : PadAxis::RightTrigger),
                         axis_value(n)));
    return true;
  }
  return std::nullopt;
}

std::string controller_step_text(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::ControllerAdded: return e.text.empty() ? "padconnect" : "padconnect " + e.text;
    case InputKind::ControllerRemoved: return "paddisconnect";
    case InputKind::ControllerButtonDown:
    case InputKind::ControllerButtonUp:
      // A control outside the name table gives an empty string, and the recorder then writes no
      // line.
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
