// The shell's receiver of platform input and window notifications: input
// goes through the translation into events, window notifications to their
// handlers, activation to both.
#pragma once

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

 private:
  Runtime& rt_;
  InputTranslator input_;
};

}  // namespace orva
