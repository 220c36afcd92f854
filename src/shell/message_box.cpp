/*
 * Runs a step on the main thread while the calling thread blocks on an atomic flag. Messages take
 * that path too: cut to length, converted to UTF-8, then shown by the platform or, without one,
 * written to standard error.
 */
#include "shell/message_box.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/process/log_text.h"
#include "platform/window/platform.h"
#include "runtime/runtime.h"
#include "shell/mac_roman.h"
#include "shell/shell_state.h"
#include "shell/window_state.h"

namespace orva {

void run_on_main_and_wait(Runtime& rt, std::atomic<bool>& flag, std::function<void()> step) {
  if (!rt.platform || rt.platform->is_main_thread()) {
    flag.store(false);
    step();
    return;
  }
  // Set before the step is queued: set afterwards, it could overwrite the main thread's clear, and
  // the wait would never end.
  flag.store(true);
  rt.platform->post_to_main([&flag, step = std::move(step)] {
    step();
    flag.store(false);
    flag.notify_all();
  });
  while (flag.load()) flag.wait(true);
}

void show_message(Runtime& rt, std::string_view text) {
  ShellState& s = rt.shell;
  // A diagnostic only: it goes to the diagnostic log.
  if (s.message_box_open.load() && rt.window.diagnostics) write_log_line(rt.window.diagnostics, "", "smFLAG");
  std::string buffer(text.substr(0, MESSAGE_TEXT_MAX));
  run_on_main_and_wait(rt, s.message_box_open, [&rt, buffer] {
    const std::string utf8 = mac_roman_to_utf8(buffer);
    if (rt.platform) {
      rt.platform->show_message_box(utf8);
    } else {
      write_log_line(stderr, "orva: message: ", utf8);
    }
  });
}

}  // namespace orva
