/*
 * Sits between the platform and the real event sink and loop client, writing each event it can
 * express as a timed script step before passing it on. A key-down is held back until the next
 * input, tick or close, because the text that follows decides which step describes it. Frame
 * changes are likewise gathered and written as one resize on the next flush. A write failure is
 * reported once and ends the writing, but events still reach the sink.
 */
#include "shell/input_recorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "shell/controller_steps.h"
#include "shell/key_codes.h"
#include "shell/script_player.h"

namespace orva {

namespace {

const char* button_name(int button) {
  switch (button) {
    case BUTTON_LEFT: return "left";
    case BUTTON_RIGHT: return "right";
    case BUTTON_MIDDLE: return "middle";
    case BUTTON_X1_NUMBER: return "x1";
    default: return "x2";
  }
}

// A text a `text` step can carry: the rest of its line, trimmed, with " #"
// starting a comment.
bool writable_text(const std::string& text) {
  // Text that breaks these rules would not come back whole when played: outer blanks would be
  // trimmed, "a #b" would end at "a", and a line break would start a new step.
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '#') return false;
  if (text.find(" #") != std::string::npos) return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

// The sign of a wheel delta as the translation counts it: a tenth of a notch
// or more is one step.
int wheel_step(double delta) {
  // A delta of 0.05 gives 0 and one of 0.1 gives 1. A delta of 3.0 also gives 1, since only the
  // direction is kept.
  const double d = delta * 10.0;
  if (d > -1.0 && d < 1.0) return 0;
  return d < 0 ? -1 : 1;
}

}  // namespace

InputRecorder::InputRecorder(std::FILE* out, std::function<uint32_t()> now_ms, Platform& platform,
                             PlatformEventSink& sink, MainLoopClient& client, std::string path)
    : out_(out), path_(std::move(path)), now_ms_(std::move(now_ms)), platform_(platform), sink_(sink), client_(client) {
  // The starting size is what flush compares against, so a resize is written only for a real
  // change.
  size_ = platform_.view_size();
  put("# orva input recording: play it with --script\n");
}

void InputRecorder::line(uint32_t at_ms, const std::string& step) { put(std::to_string(at_ms) + " " + step + "\n"); }

void InputRecorder::put(const std::string& text) {
  if (!out_ || failed_) return;
  // Flushed after each write, so the steps so far have left the program's buffer if it ends
  // abruptly.
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) fail(errno);
}

void InputRecorder::fail(int error) {
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr, "orva: cannot write the recording %s: %s\n", path_.c_str(), std::strerror(error));
}

void InputRecorder::close() {
  // Must come before fclose, as it may still write a held key-down or a resize. Once out_ is null,
  // put drops its text and a second close does nothing.
  flush();
  if (!out_) return;
  if (std::fclose(out_) != 0) fail(errno);
  out_ = nullptr;
}

std::string InputRecorder::key_with_modifiers(int key_code, KeyModifiers m) {
  // A modifier key's own bit is implied by its name.
  if (key_code == KEY_SHIFT) m.shift = false;
  if (key_code == KEY_COMMAND) m.command = false;
  if (key_code == KEY_OPTION) m.option = false;
  std::string out;
  if (m.command) out += "ctrl+";
  if (m.option) out += "alt+";
  if (m.shift) out += "shift+";
  return out + script_key_name(key_code);
}

// `text` is what followed the held key-down, or null if nothing did. When it equals what key_text
// gives for the chord, a single `keydown` step is enough. Otherwise, as when a layout or input
// method made a different character, `press` is written for the key alone and the text gets its
// own step.
void InputRecorder::press_done(const std::string* text) {
  if (!press_) return;
  // Copied because the reset destroys the stored press.
  const Press press = *press_;
  press_.reset();
  const std::string key = key_with_modifiers(press.event.key_code, press.event.modifiers);
  const std::string typed = key_text(press.event.key_code, press.event.modifiers);
  if (text ? *text == typed : typed.empty()) {
    // The text a `keydown` step sends by itself.
    line(press.at_ms, "keydown " + key);
    return;
  }
  line(press.at_ms, "press " + key);
  if (text && writable_text(*text)) line(press.at_ms, "text " + *text);
}

RuntimeCommand InputRecorder::input(const InputEvent& e) {
  const uint32_t now = now_ms_();
  if (e.kind == InputKind::Text && press_) {
    press_done(&e.text);
  } else {
    // Any other event settles the held key first, so steps stay in order. The key keeps the time
    // at which it was pressed.
    press_done(nullptr);
    switch (e.kind) {
      case InputKind::KeyDown:
        if (e.key_code != NO_KEY && e.has_characters) press_ = Press{now, e};
        break;
      case InputKind::KeyUp:
        if (e.key_code != NO_KEY) line(now, "keyup " + key_with_modifiers(e.key_code, e.modifiers));
        break;
      case InputKind::Text:
        if (writable_text(e.text)) line(now, "text " + e.text);
        break;
      case InputKind::ButtonDown:
      case InputKind::ButtonUp:
        // A button-down with no click count is not written, while a button-up always is.
        if (e.kind == InputKind::ButtonUp || e.clicks > 0) {
          line(now, std::string(e.kind == InputKind::ButtonDown ? "down " : "up ") + std::to_string(e.x) + " " +
                        std::to_string(e.y) + " " + button_name(e.button));
        }
        break;
      case InputKind::PointerMove: line(now, "move " + std::to_string(e.x) + " " + std::to_string(e.y)); break;
      case InputKind::Wheel: {
        const std::string at = " " + std::to_string(e.x) + " " + std::to_string(e.y) + " ";
        if (const int dy = wheel_step(e.wheel_dy)) line(now, "wheel" + at + std::to_string(dy));
        if (const int dx = wheel_step(e.wheel_dx)) line(now, "hwheel" + at + std::to_string(dx));
        break;
      }
      case InputKind::ControllerAdded:
      case InputKind::ControllerRemoved:
      case InputKind::ControllerButtonDown:
      case InputKind::ControllerButtonUp:
      case InputKind::ControllerAxis:
        if (const std::string step = controller_step_text(e); !step.empty()) line(now, step);
        break;
    }
  }
  const RuntimeCommand command = sink_.input(e);
  // The input just recorded will ask to quit again when played, so quit_request must not add a
  // `quit` step for it.
  if (command == RuntimeCommand::Quit) quit_from_key_ = true;
  return command;
}

void InputRecorder::window(WindowNotice notice) {
  const uint32_t now = now_ms_();
  switch (notice) {
    case WindowNotice::FrameChanged:
      // Only the first change sets the time; later ones while the window is being dragged share
      // it, and the size is read at the flush.
      if (!resize_at_) resize_at_ = now;
      break;
    case WindowNotice::EnteredFullScreen:
    case WindowNotice::ExitedFullScreen:
      // The size change came with the switch.
      resize_at_.reset();
      // Taken as the new reference, so the next flush does not write the switch as a resize too.
      size_ = platform_.view_size();
      line(now, notice == WindowNotice::EnteredFullScreen ? "fullscreen on" : "fullscreen off");
      break;
    case WindowNotice::CloseButton:
      press_done(nullptr);
      line(now, "close");
      break;
    default: break;
  }
  sink_.window(notice);
}

void InputRecorder::flush() {
  press_done(nullptr);
  if (!resize_at_) return;
  const uint32_t at = *resize_at_;
  resize_at_.reset();
  // A full-screen size is not written as a resize, and size_ keeps its earlier value.
  if (platform_.window_full_screen()) return;
  const ViewSize now = platform_.view_size();
  if (now.width == size_.width && now.height == size_.height) return;
  size_ = now;
  line(at, "resize " + std::to_string(now.width) + " " + std::to_string(now.height));
}

void InputRecorder::tick() {
  // Flushed before the client runs, so a key-down waits for its text no longer than until the next
  // tick.
  flush();
  client_.tick();
}

void InputRecorder::quit_request() {
  press_done(nullptr);
  if (!quit_from_key_) line(now_ms_(), "quit");
  // Cleared so that a later quit request that comes from no recorded input is written.
  quit_from_key_ = false;
  client_.quit_request();
}

}  // namespace orva
