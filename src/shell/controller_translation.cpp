/*
 * Keeps the list of attached controllers and turns the events of the one in use into key, mouse
 * and pointer events for the output callback. Button changes are acted on as they arrive, while
 * axis events only store a value that tick reads later to move the pointer. Whatever is held is
 * released before another controller takes over, because later events from the old one are
 * ignored. Key repeats also run from tick, so both repeats and motion depend on its being called
 * regularly.
 */
#include "shell/controller_translation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/process/log_text.h"
#include "shell/key_codes.h"
#include "shell/script_player.h"

namespace orva {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

constexpr double AXIS_FULL = 32767.0;
constexpr int TRIGGER_HELD = 16384;  // half the trigger's travel

}  // namespace

bool ControllerTranslator::preferred(const std::string& name) const {
  // The empty test matters: find of an empty string succeeds at 0, which would make every
  // controller a preferred one.
  return !settings_.choose.empty() && lower(name).find(lower(settings_.choose)) != std::string::npos;
}

void ControllerTranslator::choose(int id) {
  if (id == active_) return;
  release_all();
  active_ = id;
  for (const Attached& a : attached_) {
    if (a.id == id) write_log_line(stderr, "orva: game controller in use: ", a.name);
  }
}

RuntimeCommand ControllerTranslator::handle(const InputEvent& e) {
  if (!settings_.enabled) return RuntimeCommand::None;
  switch (e.kind) {
    case InputKind::ControllerAdded: {
      // An id already attached is not added twice.
      if (std::any_of(attached_.begin(), attached_.end(), [&](const Attached& a) { return a.id == e.controller; })) {
        break;
      }
      attached_.push_back({e.controller, e.text});
      // Looked up after the push_back, which may move the elements and would leave an earlier
      // pointer dangling.
      const std::string* current = nullptr;
      for (const Attached& a : attached_) {
        if (a.id == active_) current = &a.name;
      }
      // A newcomer takes over when none is in use, or when its name matches the configured part
      // and the current one's does not. Between two matches the earlier one stays.
      if (!current || (preferred(e.text) && !preferred(*current))) choose(e.controller);
      break;
    }
    case InputKind::ControllerRemoved: {
      std::erase_if(attached_, [&](const Attached& a) { return a.id == e.controller; });
      if (e.controller != active_) break;
      release_all();
      active_ = 0;
      int next = 0;
      for (const Attached& a : attached_) {
        if (preferred(a.name)) {
          next = a.id;
          break;
        }
      }
      // With no preferred name left, the controller attached longest takes over, as the list is in
      // order of arrival.
      if (!next && !attached_.empty()) next = attached_.front().id;
      if (next) choose(next);
      break;
    }
    case InputKind::ControllerButtonDown:
    case InputKind::ControllerButtonUp:
      if (e.controller != active_ || e.control < 0 || e.control >= PAD_BUTTON_COUNT) break;
      return button(static_cast<PadButton>(e.control), e.kind == InputKind::ControllerButtonDown);
    case InputKind::ControllerAxis:
      if (e.controller != active_ || e.control < 0 || e.control >= PAD_AXIS_COUNT) break;
      axes_[static_cast<size_t>(e.control)] = std::clamp(e.axis_value, -32768, 32767);
      break;
    default: break;
  }
  return RuntimeCommand::None;
}

RuntimeCommand ControllerTranslator::button(PadButton b, bool down) {
  const auto i = static_cast<size_t>(b);
  // Repeated reports of the same state are dropped. This also covers the real button-up that
  // arrives after release_all has already sent the release.
  if (held_[i] == down) return RuntimeCommand::None;
  held_[i] = down;
  repeat_in_ms_[i] = REPEAT_DELAY_MS;
  const bool back = held_[size_t(PadButton::Back)], start = held_[size_t(PadButton::Start)];
  RuntimeCommand command = act(settings_.buttons[i], down);
  // The two buttons' own bindings have acted by now; Quit only replaces the command returned.
  // Letting go of one button and pressing it again does not ask twice, since chord_taken_ clears
  // only when both are up.
  if (back && start && !chord_taken_) {
    chord_taken_ = true;
    command = RuntimeCommand::Quit;
  } else if (!back && !start) {
    chord_taken_ = false;
  }
  return command;
}

RuntimeCommand ControllerTranslator::act(const PadBinding& binding, bool down, bool repeat) {
  InputEvent e;
  switch (binding.kind) {
    case PadBinding::Kind::None: return RuntimeCommand::None;
    case PadBinding::Kind::Mouse:
      e.kind = down ? InputKind::ButtonDown : InputKind::ButtonUp;
      e.button = binding.mouse_button;
      e.x = x_;
      e.y = y_;
      return output_(e);
    case PadBinding::Kind::Key: break;
  }
  const KeyChord& chord = binding.key;
  e.key_code = chord.key_code;
  e.modifiers = chord.modifiers;
  if (down) {
    e.kind = InputKind::KeyDown;
    e.repeat = repeat;
    // The command of the key-down is the one returned; that of the text event below is dropped.
    const RuntimeCommand command = output_(e);
    // A character key's text follows its key-down, as a keyboard's does.
    if (const std::string text = key_text(chord.key_code, chord.modifiers); !text.empty()) {
      InputEvent t;
      t.kind = InputKind::Text;
      t.modifiers = chord.modifiers;
      t.text = text;
      output_(t);
    }
    return command;
  }
  e.kind = InputKind::KeyUp;
  output_(e);
  // The chord's modifiers are let go after the key.
  if (!is_modifier_key(chord.key_code) &&
      (chord.modifiers.shift || chord.modifiers.command || chord.modifiers.option)) {
    InputEvent m;
    m.kind = InputKind::KeyUp;
    m.key_code = chord.modifiers.command ? KEY_COMMAND : chord.modifiers.option ? KEY_OPTION : KEY_SHIFT;
    output_(m);
  }
  return RuntimeCommand::None;
}

// Sends the up event for each held button and zeroes the axes. The pointer position is kept, so
// the next controller starts from where this one left it.
void ControllerTranslator::release_all() {
  for (size_t i = 0; i < held_.size(); ++i) {
    if (held_[i]) {
      held_[i] = false;
      act(settings_.buttons[i], false);
    }
  }
  axes_.fill(0);
  chord_taken_ = false;
  carry_x_ = carry_y_ = 0.0;
}

void ControllerTranslator::repeat_keys(int elapsed_ms) {
  for (size_t i = 0; i < held_.size(); ++i) {
    if (!held_[i] || settings_.buttons[i].kind != PadBinding::Kind::Key) continue;
    repeat_in_ms_[i] -= elapsed_ms;
    if (repeat_in_ms_[i] > 0) continue;
    // Adding the interval instead of setting it carries the overshoot along. With 20 ms ticks a
    // key repeats at 500, 540, 580 and 600 ms, which stays near 33 ms on average. One tick sends
    // at most one repeat per button.
    repeat_in_ms_[i] += REPEAT_EVERY_MS;
    act(settings_.buttons[i], true, true);
  }
}

void ControllerTranslator::tick(int elapsed_ms, ViewSize view) {
  if (!active_) return;
  // Done before the view is checked, so keys repeat even while the view has no size.
  repeat_keys(elapsed_ms);
  if (view.width <= 0 || view.height <= 0) return;
  const double sx = axes_[size_t(PadAxis::LeftX)] / AXIS_FULL, sy = axes_[size_t(PadAxis::LeftY)] / AXIS_FULL;
  // A stick pushed into a corner can exceed 1, so the length is capped to keep diagonals from
  // running faster than full speed.
  const double length = std::min(1.0, std::hypot(sx, sy));
  // The limit of 99 keeps 1.0 - dead above zero for the division below.
  const double dead = std::clamp(settings_.dead_zone, 0, 99) / 100.0;
  if (length <= dead) {
    carry_x_ = carry_y_ = 0.0;
    return;
  }
  // Past the dead zone the speed grows from nothing to full, along the
  // stick's direction.
  double speed = settings_.speed * (length - dead) / (1.0 - dead);
  // With the default settings a stick at half travel gives 900 * 0.35 / 0.85, about 371 pixels a
  // second, or about 93 with the trigger held.
  if (axes_[size_t(PadAxis::LeftTrigger)] >= TRIGGER_HELD) speed *= std::clamp(settings_.slow, 1, 100) / 100.0;
  const double step = speed * elapsed_ms / 1000.0;
  carry_x_ += step * sx / std::hypot(sx, sy);
  carry_y_ += step * sy / std::hypot(sx, sy);
  // The casts cut toward zero and the rest stays in the carry. At 93 pixels a second and 5 ms
  // ticks, each tick adds about 0.46, so the pointer moves one pixel on the third tick.
  const int dx = static_cast<int>(carry_x_), dy = static_cast<int>(carry_y_);
  carry_x_ -= dx;
  carry_y_ -= dy;
  const int x = std::clamp(x_ + dx, 0, view.width - 1), y = std::clamp(y_ + dy, 0, view.height - 1);
  // Against an edge, or before a whole pixel has built up, no event is sent.
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  InputEvent move;
  move.kind = InputKind::PointerMove;
  move.x = x;
  move.y = y;
  output_(move);
  if (warp_) warp_(x, y);
}

}  // namespace orva
