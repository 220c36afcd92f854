/*
 * Turns platform input into events on the VM's queue. handle() is the entry: it sorts each event
 * by kind, brings the modifier bits up to date for a known key, and takes out the runtime's own
 * keys before the key, text, button or wheel step posts anything. Controller input goes to the pad
 * translator, which calls back into handle(), so its keys and buttons follow the same path. The
 * modifier and button word is shared through the shell state, and text_source_ carries the last
 * key-down over to the text that follows, so events must arrive in platform order.
 */
#include "shell/input_translation.h"

#include "base/utf8.h"
#include "runtime/runtime.h"
#include "shell/key_codes.h"
#include "shell/shell_state.h"
#include "vm/event_codes.h"

namespace orva {

namespace {

// The UTF-16 code units of a UTF-8 text; each byte that is not part of a
// well-formed character gives U+FFFD.
template <typename F>
void for_each_utf16_unit(const std::string& s, F f) {
  for_each_utf8_code(s, [&f](char32_t cp) {
    // Characters above U+FFFF become a surrogate pair, high half first: U+1F600 leaves 0xF600
    // after the subtraction and gives 0xD83D, then 0xDE00.
    if (cp >= 0x10000) {
      f(static_cast<int32_t>(0xD800 + ((cp - 0x10000) >> 10)));
      f(static_cast<int32_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      f(static_cast<int32_t>(cp));
    }
  });
}

}  // namespace

// The callbacks capture this, so the translator has to stay at its address for as long as the pad
// can call them.
InputTranslator::InputTranslator(Runtime& rt)
    : rt_(rt),
      pad_([this](const InputEvent& e) { return handle(e); },
           [this](int x, int y) {
             if (rt_.platform) rt_.platform->warp_pointer(x, y);
           }) {}

void InputTranslator::tick() {
  if (pad_.active()) pad_.tick(5, rt_.platform ? rt_.platform->view_size() : ViewSize{});
}

void InputTranslator::post(uint16_t code, int32_t p1, int32_t p2, int32_t p3) { rt_.vm.queue.post(code, p1, p2, p3); }

RuntimeCommand InputTranslator::handle(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::KeyDown: {
      // Done before the modifier-key test below, because a modifier key's own press reaches the
      // image only through this comparison.
      if (e.key_code != NO_KEY) modifiers_changed(e.modifiers);
      if (e.key_code == NO_KEY || is_modifier_key(e.key_code)) {
        text_source_ = TextSource::OtherKey;
        return RuntimeCommand::None;
      }
      const size_t k = static_cast<size_t>(e.key_code & 0x7F);
      // Set before the early returns, so that text following a key the runtime took is dropped;
      // key_down() changes it for character keys.
      text_source_ = TextSource::OtherKey;
      // Tested before the modifiers are matched again: with Ctrl+Q, letting go of Ctrl first must
      // not turn the repeats of Q into typing.
      if (runtime_keys_down_[k]) return RuntimeCommand::None;  // its repeats
      const RuntimeCommand command = runtime_command_for(keys_, e);
      if (command != RuntimeCommand::None) {
        runtime_keys_down_[k] = true;
        // A repeat that matches claims the key but gives no command, so holding a key cannot issue
        // it over and over.
        return e.repeat ? RuntimeCommand::None : command;
      }
      key_down(e);
      return RuntimeCommand::None;
    }
    case InputKind::KeyUp: {
      if (e.key_code != NO_KEY) modifiers_changed(e.modifiers);
      text_source_ = TextSource::None;
      if (e.key_code == NO_KEY || is_modifier_key(e.key_code)) return RuntimeCommand::None;
      const size_t k = static_cast<size_t>(e.key_code & 0x7F);
      // The image never saw this key go down, so its release is swallowed and the key is free for
      // the next press.
      if (runtime_keys_down_[k]) {
        runtime_keys_down_[k] = false;
        return RuntimeCommand::None;
      }
      key_up(e);
      return RuntimeCommand::None;
    }
    case InputKind::Text: text(e); break;
    case InputKind::ButtonDown:
      text_source_ = TextSource::None;
      pad_.pointer_seen(e.x, e.y);
      button_down(e);
      break;
    case InputKind::ButtonUp:
      text_source_ = TextSource::None;
      pad_.pointer_seen(e.x, e.y);
      button_up(e);
      break;
    case InputKind::ControllerAdded:
    case InputKind::ControllerRemoved:
    case InputKind::ControllerButtonDown:
    case InputKind::ControllerButtonUp:
    case InputKind::ControllerAxis: return pad_.handle(e);
    case InputKind::PointerMove:
      pad_.pointer_seen(e.x, e.y);
      post(EV_MOUSE_MOVE, e.x, e.y, static_cast<int32_t>(rt_.shell.mods.load()));
      break;
    case InputKind::Wheel: wheel(e); break;
  }
  return RuntimeCommand::None;
}

// Compares the modifiers an event reports with the stored word and posts only the differences, so
// a change missed earlier is made up for at the next key event. With Shift stored and only Option
// reported, it posts a VK_SHIFT release, then a VK_ALT press.
void InputTranslator::modifiers_changed(const KeyModifiers& m) {
  uint32_t mods = rt_.shell.mods.load();
  auto one = [&](bool now, uint32_t bit, int32_t vk) {
    if (now == ((mods & bit) != 0)) return;
    post(now ? EV_KEY_DOWN : EV_KEY_UP, vk, 0, 0);
  };
  one(m.shift, MOD_SHIFT, VK_SHIFT);
  one(m.command, MOD_COMMAND, VK_CONTROL);
  one(m.option, MOD_OPTION, VK_ALT);
  mods &= ~(MOD_SHIFT | MOD_COMMAND | MOD_OPTION);
  if (m.shift) mods |= MOD_SHIFT;
  if (m.command) mods |= MOD_COMMAND;
  if (m.option) mods |= MOD_OPTION;
  rt_.shell.mods.store(mods);
}

void InputTranslator::key_down(const InputEvent& e) {
  if (!e.has_characters) return;  // a dead key: its character comes later
  const int32_t vk = vk_for_key(e.key_code);
  if (is_character_key(e.key_code)) {
    post(EV_CHAR_KEY_DOWN, vk, 1, 0);
    // The character itself arrives as text right after this key-down.
    text_source_ = TextSource::CharacterKey;
  } else {
    post(EV_KEY_DOWN, vk, 1, 0);
  }
}

void InputTranslator::key_up(const InputEvent& e) {
  const int32_t vk = vk_for_key(e.key_code);
  post(is_character_key(e.key_code) ? EV_CHAR_KEY_UP : EV_KEY_UP, vk, 1, 0);
}

void InputTranslator::text(const InputEvent& e) {
  // After a character key only its first code unit counts; text that comes
  // alone (an input method, a composed character) is delivered whole.
  const TextSource source = text_source_;
  text_source_ = TextSource::None;
  // With Command held the key counts as a shortcut: the image gets its key-down but no character.
  if (source == TextSource::OtherKey || (rt_.shell.mods.load() & MOD_COMMAND)) return;
  const bool after_key = source == TextSource::CharacterKey;
  bool first = true;
  for_each_utf16_unit(e.text, [&](int32_t unit) {
    if (after_key && !first) return;
    first = false;
    post(EV_CHAR, unit, 1, 0);
  });
}

// The word posted as p2 already includes the button going down, while button_up() posts it without
// the one released: a left click with Shift held gives 0x0005, then 0x0004.
void InputTranslator::button_down(const InputEvent& e) {
  if (e.clicks <= 0) return;
  uint32_t mods = rt_.shell.mods.load();
  int32_t code;
  switch (e.button) {
    case BUTTON_LEFT:
      mods |= MOD_LEFT_BUTTON;
      code = BUTTON_CODE_LEFT;
      break;
    case BUTTON_RIGHT:
      mods |= MOD_RIGHT_BUTTON;
      code = BUTTON_CODE_RIGHT;
      break;
    case BUTTON_MIDDLE:
      mods |= MOD_MIDDLE_BUTTON;
      code = BUTTON_CODE_MIDDLE;
      break;
    case 3:
      mods |= MOD_BUTTON_3;
      code = BUTTON_X1;
      break;
    default:
      mods |= MOD_HIGHER_BUTTON;
      code = BUTTON_X2;
      break;
  }
  rt_.shell.mods.store(mods);
  post(EV_KEY_DOWN, code, static_cast<int32_t>(mods), pack_position(e.x, e.y));
}

void InputTranslator::button_up(const InputEvent& e) {
  uint32_t mods = rt_.shell.mods.load();
  int32_t code;
  switch (e.button) {
    case BUTTON_LEFT:
      mods &= ~MOD_LEFT_BUTTON;
      code = BUTTON_CODE_LEFT;
      break;
    case BUTTON_RIGHT:
      mods &= ~MOD_RIGHT_BUTTON;
      code = BUTTON_CODE_RIGHT;
      break;
    case BUTTON_MIDDLE:
      mods &= ~MOD_MIDDLE_BUTTON;
      code = BUTTON_CODE_MIDDLE;
      break;
    case 3:
      mods &= ~MOD_BUTTON_3;
      code = BUTTON_X1;
      break;
    default:
      mods &= ~MOD_HIGHER_BUTTON;
      code = BUTTON_X2;
      break;
  }
  rt_.shell.mods.store(mods);
  post(EV_KEY_UP, code, static_cast<int32_t>(mods), pack_position(e.x, e.y));
  // Every release but the left one also reports where the pointer is.
  if (e.button != BUTTON_LEFT) post(EV_MOUSE_MOVE, e.x, e.y, static_cast<int32_t>(mods));
}

void InputTranslator::wheel(const InputEvent& e) {
  // While the image is still handling a wheel step, further steps are lost.
  const VmThreadState& vm = rt_.vm;
  // Keys, buttons and the wheel share EV_KEY_DOWN, so p1 has to tell whether the running event is
  // a wheel step.
  if (vm.vm_busy.load() && vm.current_code.load() == EV_KEY_DOWN) {
    const int32_t p1 = vm.current_p1.load();
    if (p1 == WHEEL_VERTICAL || p1 == WHEEL_HORIZONTAL) return;
  }
  const int32_t xy = pack_position(e.x, e.y);
  // Only the direction survives: a delta of 0.05 gives d = 0.5 and no step, while 0.25 and 3.0
  // both give one. The negated test also lets NaN through, which ends as 0.
  auto steps = [](double delta) {
    const double d = delta * 10.0;
    // Truncation toward zero; out-of-range deltas count as one step.
    if (!(d > -1.0 && d < 1.0)) return d < 0 ? -1 : (d > 0 ? 1 : 0);
    return 0;
  };
  if (const int dy = steps(e.wheel_dy)) post(EV_KEY_DOWN, WHEEL_VERTICAL, dy, xy);
  if (const int dx = steps(e.wheel_dx)) post(EV_KEY_DOWN, WHEEL_HORIZONTAL, dx, xy);
}

void InputTranslator::activation(bool active) {
  if (active) {
    const uint32_t mods = rt_.shell.mods.load();
    // A Command bit still set on activation is cleared and released towards the image before
    // EV_ACTIVATE, so Control does not stay held there.
    if (mods & MOD_COMMAND) {
      rt_.shell.mods.store(mods & ~MOD_COMMAND);
      post(EV_KEY_UP, VK_CONTROL, 0, 0);
    }
  }
  post(EV_ACTIVATE, active ? 1 : 0, 0, 0);
}

}  // namespace orva
