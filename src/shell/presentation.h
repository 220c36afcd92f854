// The hand-over of changed screen areas from the VM thread to the main
// thread's paint pass. After every event that drew into the screen, the VM
// thread moves the dirty rectangle into `pending_rect`, hands it over as
// `present_rect`, asks the platform for a paint pass and waits until that
// pass has copied the pixels: while a hand-over is outstanding the image does
// not run, so the window always shows whole frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "graphics/dirty_rect.h"

namespace orva {

struct Runtime;

struct Presentation {
  std::mutex presentation_lock;  // taken before the dirty-rectangle lock
  std::mutex screen_lock;        // held by the paint pass while it reads pixels
  ScreenRect pending_rect;       // guarded by presentation_lock
  ScreenRect present_rect;       // guarded by screen_lock
  std::atomic<bool> present_empty{true};
  std::atomic<bool> present_done{true};
  std::atomic<uint32_t> paints{0};  // the paint handshake: counts completed passes
};

// End-of-event flush (VM thread): if the dirty rectangle is not empty, move it
// into `pending_rect` and present it.
void flush_screen(Runtime& rt);

// VM thread: presents `pending_rect` and waits for the paint pass. Returns at
// once when nothing is to be presented or the image holds the presentation.
void request_repaint(Runtime& rt);

// Main thread: one paint pass. Calls `copy` with the rectangle to present
// (under the screen lock) when one is outstanding, then completes the
// hand-over, so the VM thread is released even when nothing could be drawn.
void paint_pass(Runtime& rt, const std::function<void(const ScreenRect&)>& copy);

}  // namespace orva
