// The one way the runtime shows a message to the user, from either thread,
// and the way the VM thread gets main-thread work done and waits for it.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>

namespace orva {

struct Runtime;

inline constexpr size_t MESSAGE_TEXT_MAX = 1023;

// On the main thread: clears `flag` and runs `step` at once. On another
// thread: sets `flag`, queues `step` to the main thread (clearing `flag` when
// it is done) and waits until `flag` is clear.
void run_on_main_and_wait(Runtime& rt, std::atomic<bool>& flag, std::function<void()> step);

// Shows `text` (Mac Roman, cut to its first 1023 bytes) in a modal box with
// the single button "Sigh" and returns when it has been dismissed.
void show_message(Runtime& rt, std::string_view text);

}  // namespace orva
