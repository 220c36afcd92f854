#include "shell/runtime_host.h"

#include <thread>

#include "graphics/bitmap.h"
#include "graphics/graphics_state.h"
#include "platform/process/log_text.h"
#include "platform/window/platform.h"
#include "dispatch/dispatcher.h"
#include "shell/message_box.h"
#include "shell/presentation.h"
#include "runtime/runtime.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_notifications.h"
#include "vm/event_codes.h"

namespace orva {

void RuntimeHost::service_call(Machine&, uint8_t number) { dispatch_service(rt_, number); }

void RuntimeHost::show_message(std::string_view text) { orva::show_message(rt_, text); }

void RuntimeHost::debug_log(std::string_view line) {
  write_log_line(debug_log_, "", line);
}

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
  const ExecResult r = runner_ ? runner_->run_event(rt_.machine, code, p1, p2, p3)
                               : vm_run_event_bounded(rt_.machine, code, p1, p2, p3, UINT64_MAX);
  if (!trace_) return r.result;
  const char* name = event_name(code);
  std::fprintf(trace_, "event %s (%u) p1=%d p2=%d p3=%d -> result %u after %llu instructions\n",
               name ? name : "?", code, p1, p2, p3, r.result,
               static_cast<unsigned long long>(r.instructions));
  std::fflush(trace_);
  return r.result;
}

void RuntimeHost::flush_screen() { orva::flush_screen(rt_); }

void RuntimeHost::start_handled() {
  apply_screen_changes(rt_);
  // The size first: the tick reads it once it sees size_pending.
  Bitmap& screen = rt_.graphics.bitmaps.slots[SCREEN_BITMAP];
  screen.logical_width = static_cast<uint16_t>(rt_.shell.requested_width.load());
  screen.logical_height = static_cast<uint16_t>(rt_.shell.requested_height.load());
  rt_.shell.started.store(true);
  rt_.shell.size_pending.store(true);
}

void RuntimeHost::quit_finished() {
  // The main thread sweeps once this thread has ended, and ends the process.
  if (rt_.platform) rt_.platform->stop(0);
}

}  // namespace orva
