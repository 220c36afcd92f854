// The shell's receiver of platform input and window notifications: input
// goes through the translation into events, window notifications to their
// handlers, activation to both.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "platform/window/platform.h"
#include "shell/input_translation.h"

namespace orva {

struct Runtime;

class ShellEvents final : public PlatformEventSink {
 public:
  explicit ShellEvents(Runtime& rt) : rt_(rt), input_(rt) {}
  RuntimeCommand input(const InputEvent& event) override;
  void window(WindowNotice notice) override;
  InputTranslator& translation() { return input_; }
  // Called for a click of the close button while the image has not answered
  // the one before (it has not taken it, or is still running it): the game
  // may be stuck, and the player must be able to leave, as with a second
  // Quit.
  void on_unanswered_close(std::function<void()> end) { unanswered_close_ = std::move(end); }

 private:
  bool close_unanswered() const;
  Runtime& rt_;
  InputTranslator input_;
  std::function<void()> unanswered_close_;
  std::chrono::steady_clock::time_point first_close_;
};

}  // namespace orva
