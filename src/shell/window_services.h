// The window and cursor services: the cursor shape, the window title, the
// window frame and full screen, the client size, the display information
// and the message box. They run on the VM thread; window work is handed to
// the main thread, and the frame services wait for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "dispatch/service_row.h"
#include "shell/window_state.h"

namespace orva {

struct Runtime;

// 2: the pointing hand; anything else: the arrow.
void set_cursor_shape(Runtime& rt, uint16_t shape);
// Texts longer than 511 bytes show "Title too long". The title is read as
// UTF-8; malformed bytes show as U+FFFD.
void set_window_title(Runtime& rt, std::string_view text);
// The window frame and the full-screen flag; all 0 before start-up ends.
FrameRecord get_window_frame(Runtime& rt);
// Applies rt.window.request, normalised first (a zero size restores the
// saved frame, anything below 600 x 400 becomes 600 x 400 at (30, 20)).
void set_window_frame(Runtime& rt);
// The same; with `keep_full_screen_flag`, a request restored from the saved
// frame keeps its own full-screen flag (the full-screen-only request).
void apply_frame_request(Runtime& rt, bool keep_full_screen_flag);
// The client size the requested frame gives with the window's decorations.
void update_client_size(Runtime& rt);
// Restores a window collapsed to less than 10 points in width.
void collapsed_window_guard(Runtime& rt);

// Rows 30, 31, 42, 43, 44, 46 and 79.
ServiceRows window_service_rows();

}  // namespace orva
