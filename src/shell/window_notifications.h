// The window notifications: a changed view or window size becomes the screen
// bitmap's logical size and a size event; moves, minimizing and full screen
// become their events; the close button raises the close request. The
// handlers run on the main thread; what they change in the screen bitmap is
// applied by the VM thread before its next run.
#pragma once

#include "platform/window/platform.h"
#include "platform/window/platform_events.h"
#include "shell/window_state.h"

namespace orva {

struct Runtime;

// Main thread: handles one notification (activation excepted, which the
// input translation handles).
void handle_window_notice(Runtime& rt, WindowNotice notice);

// Main thread: the size the screen bitmap shows in the window now (the
// display's in full screen), and the record that the image is about to be
// told it, so that only a later change is reported again.
ViewSize current_view_size(Runtime& rt);
void note_start_size(Runtime& rt, const ViewSize& size);

// Main thread: leaves a change of the screen bitmap for the VM thread.
void queue_screen_change(Runtime& rt, const ScreenChange& change);
// VM thread, between runs: applies the changes left by the main thread.
void apply_screen_changes(Runtime& rt);

}  // namespace orva
