// The VM thread's host with one step added: before every run it applies the
// screen changes the window notifications left (the screen bitmap is only
// ever changed on the VM thread, never while the image draws into it).
#pragma once

#include "shell/window_notifications.h"
#include "vm/vm_thread.h"

namespace orva {

struct Runtime;

class ScreenChangeHost final : public VmThreadHost {
 public:
  ScreenChangeHost(Runtime& rt, VmThreadHost& inner) : rt_(rt), inner_(inner) {}
  int startup_stage() override { return inner_.startup_stage(); }
  bool take_close_request() override { return inner_.take_close_request(); }
  bool close_request_pending() override { return inner_.close_request_pending(); }
  uint16_t run_event(uint16_t code, int32_t p1, int32_t p2, int32_t p3) override {
    apply_screen_changes(rt_);
    return inner_.run_event(code, p1, p2, p3);
  }
  void flush_screen() override { inner_.flush_screen(); }
  void start_handled() override {
    apply_screen_changes(rt_);
    inner_.start_handled();
  }
  void shutdown_and_exit() override { inner_.shutdown_and_exit(); }

 private:
  Runtime& rt_;
  VmThreadHost& inner_;
};

}  // namespace orva
