#include "shell/runtime_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "dispatch/dispatcher.h"
#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "platform/process/log_text.h"
#include "platform/window/platform.h"
#include "runtime/runtime.h"
#include "shell/message_box.h"
#include "shell/presentation.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_notifications.h"
#include "vm/event_codes.h"

namespace orva {

void RuntimeHost::service_call(Machine&, uint8_t number) { dispatch_service(rt_, number); }

void RuntimeHost::show_message(std::string_view text) { orva::show_message(rt_, text); }

void RuntimeHost::debug_log(std::string_view line) { write_log_line(debug_log_, "", line); }

void RuntimeHost::set_presentation_hold(bool hold) { rt_.vm.presentation_hold.store(hold); }

void RuntimeHost::quit_requested() { rt_.vm.quit_state.fetch_or(1); }

int RuntimeHost::startup_stage() { return rt_.shell.startup_stage.load(); }

bool RuntimeHost::take_close_request() { return rt_.shell.close_requested.exchange(false); }

bool RuntimeHost::close_request_pending() { return rt_.shell.close_requested.load(); }

uint16_t RuntimeHost::run_event(uint16_t code, int32_t p1, int32_t p2, int32_t p3) {
  // The screen bitmap changes only here, between runs, never while the image
  // draws into it: the window notifications leave their changes for now.
  apply_screen_changes(rt_);
  if (!trace_ && !runner_) return vm_run_event(rt_.machine, code, p1, p2, p3);
  // The trace says when a run starts, so that one that never ends is its
  // last line, and when it ends, with its duration.
  const char* name = event_name(code);
  const auto started = std::chrono::steady_clock::now();
  if (trace_) {
    std::fprintf(trace_, "run %s (%u) p1=%d p2=%d p3=%d starts at %.6f s\n", name ? name : "?", code, p1, p2, p3,
                 std::chrono::duration<double>(started - trace_start_).count());
    std::fflush(trace_);
  }
  const ExecResult r = runner_ ? runner_->run_event(rt_.machine, code, p1, p2, p3)
                               : vm_run_event_bounded(rt_.machine, code, p1, p2, p3, UINT64_MAX);
  if (!trace_) return r.result;
  const auto ended = std::chrono::steady_clock::now();
  std::fprintf(trace_, "event %s (%u) p1=%d p2=%d p3=%d -> result %u after %llu instructions in %.3f ms, at %.6f s\n",
               name ? name : "?", code, p1, p2, p3, r.result, static_cast<unsigned long long>(r.instructions),
               std::chrono::duration<double, std::milli>(ended - started).count(),
               std::chrono::duration<double>(ended - trace_start_).count());
  std::fflush(trace_);
  return r.result;
}

void RuntimeHost::flush_screen() { orva::flush_screen(rt_); }

void RuntimeHost::start_handled() {
  apply_screen_changes(rt_);
  // The size first: the tick reads it once it sees size_pending. It is the
  // window's client area as it is now (a window manager may have given the
  // requested frame less room, or no frame change happened yet); the frame
  // changes after this one report themselves.
  int32_t width = rt_.shell.requested_width.load(), height = rt_.shell.requested_height.load();
  run_on_main_and_wait(rt_, rt_.window.start_size_flag, [this, &width, &height] {
    if (rt_.platform && rt_.platform->has_window()) {
      const ViewSize size = current_view_size(rt_);
      note_start_size(rt_, size);
      width = size.width;
      height = size.height;
    }
    // Set here, so that a frame change on the main thread is either seen
    // above or reported.
    rt_.shell.started.store(true);
  });
  Bitmap& screen = rt_.graphics.bitmaps.slots[SCREEN_BITMAP];
  screen.logical_width = static_cast<uint16_t>(std::clamp<int32_t>(width, 0, 0xFFFF));
  screen.logical_height = static_cast<uint16_t>(std::clamp<int32_t>(height, 0, 0xFFFF));
  rt_.shell.client_width.store(screen.logical_width);
  rt_.shell.client_height.store(screen.logical_height);
  rt_.shell.size_pending.store(true);
}

void RuntimeHost::quit_finished() {
  // The main thread sweeps once this thread has ended, and ends the process.
  if (rt_.platform) rt_.platform->stop(0);
}

}  // namespace orva
