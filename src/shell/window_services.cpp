/*
 * Turns an image's service calls into window work: a handler takes its arguments from the
 * machine's registers, calls one of the functions in the upper half, and writes any results back
 * to registers. Those functions run window system calls as steps on the main thread. Cursor and
 * title steps are posted and left to run later, while frame and client size steps are waited for,
 * because their results are used next. A frame change goes through rt.window.request, which
 * apply_frame_request normalises before use. The client size is refreshed after it, since it
 * depends on the frame just applied.
 */
#include "shell/window_services.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/utf8.h"
#include "dispatch/dispatcher.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "platform/process/log_text.h"
#include "platform/window/platform.h"
#include "runtime/runtime.h"
#include "shell/message_box.h"
#include "shell/shell_state.h"

namespace orva {

namespace {}  // namespace

void set_cursor_shape(Runtime& rt, uint16_t shape) {
  if (!rt.platform) return;
  const CursorShape cursor = shape == 2 ? CursorShape::PointingHand : CursorShape::Arrow;
  // The cursor belongs to the window system's thread; nobody waits for it.
  Platform* platform = rt.platform;
  // The step may run after this function has returned, so it captures the pointer and the shape by
  // value. A reference to either local would dangle.
  platform->post_to_main([platform, cursor] { platform->set_cursor(cursor); });
}

void set_window_title(Runtime& rt, std::string_view text) {
  WindowState& w = rt.window;
  {
    std::lock_guard<std::mutex> guard(w.title_lock);
    // An overlong title is replaced, not cut: 511 bytes are kept as they are, 512 become the fixed
    // text. The title is stored even when there is no platform to show it.
    w.title = text.size() > TITLE_TEXT_MAX ? std::string("Title too long") : std::string(text);
  }
  if (!rt.platform) return;
  // Nothing of the text travels with the step, which reads the stored title when it runs. It holds
  // a reference to the Runtime, so the Runtime must outlive the steps still queued.
  rt.platform->post_to_main([&rt] {
    WindowState& ws = rt.window;
    std::string title;
    {
      // The lock covers only the copy and its conversion. It is released before set_title, so a
      // slow window system can't hold up the VM thread's next title request.
      std::lock_guard<std::mutex> guard(ws.title_lock);
      title = utf8_replacing_bad_bytes(ws.title);  // never a broken title for the window system
    }
    ws.title_change_busy.store(true);
    rt.platform->set_title(title);
    ws.title_change_busy.store(false);
  });
}

// The main-thread step leaves position and size in frame_result, with a full-screen flag of 0. The
// VM thread then fills the flag in from the shell state it read before the step.
FrameRecord get_window_frame(Runtime& rt) {
  if (!rt.shell.launched.load() || !rt.platform) return {};
  WindowState& w = rt.window;
  const int32_t fs = rt.shell.full_screen.load() ? 1 : 0;
  run_on_main_and_wait(rt, w.frame_read_flag, [&rt] {
    const WindowFrame f = rt.platform->has_window() ? rt.platform->window_frame() : WindowFrame{};
    rt.window.frame_result = {f.x, f.y, f.width, f.height, 0};
  });
  FrameRecord r = w.frame_result;
  r.full_screen = fs;
  // An empty frame, such as the one read when there is no window, must not replace the saved one,
  // because a later request with a zero size is restored from it.
  if (r.width != 0 && r.height != 0) w.saved_frame = r;
  return r;
}

void set_window_frame(Runtime& rt) { apply_frame_request(rt, false); }

// Normalises the request in place, in an order that matters: restore a zero size, raise to the
// minimum, then fit to the display. The display therefore has the last word: on one 500 points
// wide, a request for 300 first becomes 600 and then 500.
void apply_frame_request(Runtime& rt, bool keep_full_screen_flag) {
  WindowState& w = rt.window;
  FrameRecord& req = w.request;
  // One zero dimension is enough to replace the whole request, position included. If no frame was
  // ever saved, the restored size is still 0 and the minimum below makes it 600 x 400 at (30, 20).
  if (req.width == 0 || req.height == 0) {
    const int32_t fs = req.full_screen;
    req = w.saved_frame;
    // Without this the saved frame's flag wins: a request {0, 0, 0, 0, 1} over a saved flag of 0
    // would end up windowed.
    if (keep_full_screen_flag) req.full_screen = fs;
  }
  // Compared as unsigned, so a width of -1 counts as 4294967295 and passes as large. On a display
  // 1920 wide the fit below then makes it 1920. One dimension below its minimum resets both, and
  // the position too.
  if (static_cast<uint32_t>(req.width) < static_cast<uint32_t>(MIN_WINDOW_WIDTH) ||
      static_cast<uint32_t>(req.height) < static_cast<uint32_t>(MIN_WINDOW_HEIGHT)) {
    req.x = 30;
    req.y = 20;
    req.width = MIN_WINDOW_WIDTH;
    req.height = MIN_WINDOW_HEIGHT;
  }
  // A frame larger than the largest display (a size read as unsigned above
  // it: 0xFFFFFFFF is no negative width) is fitted to it, as the desktop fits
  // every frame to the display; the client size is then what the window has.
  const auto fit = [](int32_t& size, int32_t display) {
    // A display size of 0 means no limit is applied, and the size stays as requested.
    if (display > 0 && static_cast<uint32_t>(size) > static_cast<uint32_t>(display)) size = display;
  };
  fit(req.width, rt.shell.largest_display_width.load());
  fit(req.height, rt.shell.largest_display_height.load());
  // Stored before the early return, so the requested size is recorded even when no window step
  // follows. update_client_size computes from these values during full screen.
  rt.shell.requested_width.store(req.width);
  rt.shell.requested_height.store(req.height);
  if (!rt.shell.launched.load() || !rt.platform) return;
  const bool busy_before = rt.shell.frame_change_busy.load();
  // The step works on a copy, so the main thread doesn't touch the request, which belongs to the
  // VM thread.
  const FrameRecord r = req;
  run_on_main_and_wait(rt, w.frame_change_flag, [&rt, r, busy_before] {
    Platform& p = *rt.platform;
    ShellState& s = rt.shell;
    s.frame_change_busy.store(true);
    if (p.has_window()) {
      if (r.full_screen == 0) {
        // In full screen the platform keeps the frame for when it ends;
        // full screen the player chose stays.
        p.set_window_frame({r.x, r.y, r.width, r.height});
        if (s.full_screen.load() && !s.full_screen_held.load()) p.toggle_full_screen();
      } else if (!s.full_screen.load()) {
        // The platform call is a toggle, so it's made only when full screen is off; a second one
        // would switch back. The requested position and size aren't passed on in this branch.
        p.toggle_full_screen();
      }
    }
    // Puts back the earlier value instead of false, so a change already in progress around this
    // one stays marked as busy.
    s.frame_change_busy.store(busy_before);
  });
}

void update_client_size(Runtime& rt) {
  WindowState& w = rt.window;
  if (w.client_size_flag.load() && w.diagnostics) write_log_line(w.diagnostics, "", "sswpFLAG");
  if (!rt.platform) return;
  run_on_main_and_wait(rt, w.client_size_flag, [&rt] {
    Platform& p = *rt.platform;
    // With no window, the client size keeps its last value.
    if (!p.has_window()) return;
    if (p.window_full_screen() || rt.shell.full_screen_held.load()) {
      // The frame applies once full screen ends (the switch into it may
      // still be under way): until then the requested frame gives the
      // client size.
      const ViewSize deco = p.decorations();
      // For example, a requested 1000 x 700 with decorations of 0 x 28 gives a client size of 1000
      // x 672.
      rt.shell.client_width.store(rt.shell.requested_width.load() - deco.width);
      rt.shell.client_height.store(rt.shell.requested_height.load() - deco.height);
      return;
    }
    // The frame change has been carried out as far as the desktop lets it
    // (the platform waited for the window manager): the client area the
    // window has is the size the image learns.
    const ViewSize view = p.view_size();
    rt.shell.client_width.store(view.width);
    rt.shell.client_height.store(view.height);
  });
}

void collapsed_window_guard(Runtime& rt) {
  if (!rt.shell.launched.load() || !rt.shell.started.load() || !rt.platform) return;
  int32_t width = 0;
  // Reads the width directly and not through get_window_frame, which would remember the collapsed
  // frame as the one to restore. The step writes to a local by reference, which is sound only
  // because this call waits for it.
  run_on_main_and_wait(rt, rt.window.frame_read_flag, [&rt, &width] {
    if (rt.platform->has_window()) width = rt.platform->window_frame().width;
  });
  if (width >= 10) return;
  FrameRecord& req = rt.window.request;
  req.x = 100;
  req.y = 500;
  req.width = 480;
  req.height = 480;
  set_window_frame(rt);
}

namespace {

using namespace cell;

namespace cursor_regs {
constexpr ServiceParam SHAPE = arg(W8E, "shape", "2 the pointing hand, any other value the arrow");
constexpr ServiceParams PARAMS{SHAPE};
}  // namespace cursor_regs

void svc_set_cursor_shape(Runtime& rt) {
  set_cursor_shape(rt, static_cast<uint16_t>(ServiceCall(rt.machine).get(cursor_regs::SHAPE)));
}

namespace title_regs {
constexpr ServiceParam TEXT = far_arg(BEF, D3C, "title", "UTF-8, at most 511 bytes");
constexpr ServiceParams PARAMS{TEXT};
}  // namespace title_regs

void svc_set_window_title(Runtime& rt) {
  // Asks for one byte more than a title may have, so that set_window_title can tell an overlong
  // text from one of exactly 511 bytes.
  set_window_title(rt, ServiceCall(rt.machine).text(title_regs::TEXT, TITLE_TEXT_MAX + 1));
}

// The window frame in screen points, the origin at the bottom left of the
// main display and y upward, the title bar included.
namespace frame_regs {
constexpr ServiceParam X = sresult(D3C, "x"), Y = sresult(D38, "y", "of the bottom edge, upward"),
                       WIDTH = sresult(D34, "width"), HEIGHT = sresult(D30, "height"),
                       FULL_SCREEN = result(D2C, "full-screen flag", "1 full screen, 0 windowed");
constexpr ServiceParams GET_PARAMS{X, Y, WIDTH, HEIGHT, FULL_SCREEN};

constexpr ServiceParam FULL_SCREEN_ONLY = sarg(D28, "full-screen request alone",
                                               "images of version 2.2 and later: nonzero asks for full screen and "
                                               "the other registers are not read");
// These are the registers the frame read returns its values in, so an image can read the frame,
// change one value and pass the rest back untouched.
constexpr ServiceParam NEW_X = sarg(D3C, "x"), NEW_Y = sarg(D38, "y"), NEW_WIDTH = sarg(D34, "width"),
                       NEW_HEIGHT = sarg(D30, "height"),
                       NEW_FULL_SCREEN = sarg(D2C, "full-screen request", "nonzero full screen, 0 windowed");
constexpr ServiceParams SET_PARAMS{FULL_SCREEN_ONLY, NEW_X, NEW_Y, NEW_WIDTH, NEW_HEIGHT, NEW_FULL_SCREEN};

constexpr ServiceParam CLIENT_WIDTH = result(W8E, "client width"), CLIENT_HEIGHT = result(W8C, "client height");
constexpr ServiceParams CLIENT_PARAMS{CLIENT_WIDTH, CLIENT_HEIGHT};

constexpr ServiceParam DISPLAY_WIDTH = result(W8E, "largest display width"),
                       DISPLAY_HEIGHT = result(W8C, "largest display height"),
                       SIZE_CLASS = result(W8A, "size class",
                                           "the largest of 640 x 480, 800 x 600, 1024 x 768, 1152 x 864, 1280 x 1024 "
                                           "and 1600 x 1200 that the screen bitmap holds, 0..5");
constexpr ServiceParams DISPLAY_PARAMS{DISPLAY_WIDTH, DISPLAY_HEIGHT, SIZE_CLASS};
}  // namespace frame_regs

void svc_get_window_frame(Runtime& rt) {
  using namespace frame_regs;
  const FrameRecord f = get_window_frame(rt);
  const ServiceCall c(rt.machine);
  c.set_signed(X, f.x);
  c.set_signed(Y, f.y);
  c.set_signed(WIDTH, f.width);
  c.set_signed(HEIGHT, f.height);
  c.set_signed(FULL_SCREEN, f.full_screen);
}

void svc_set_window_frame(Runtime& rt) {
  using namespace frame_regs;
  const ServiceCall c(rt.machine);
  FrameRecord& req = rt.window.request;
  if (is_frame_image(rt.machine) && c.get(FULL_SCREEN_ONLY) != 0) {
    // A full-screen request alone: the frame comes from the saved frame,
    // the request keeps its own full-screen flag.
    req = {0, 0, 0, 0, c.get_signed(FULL_SCREEN_ONLY)};
    apply_frame_request(rt, true);
    return;
  }
  req = {c.get_signed(NEW_X), c.get_signed(NEW_Y), c.get_signed(NEW_WIDTH), c.get_signed(NEW_HEIGHT),
         c.get_signed(NEW_FULL_SCREEN)};
  set_window_frame(rt);
  // Must follow the frame change: outside full screen it measures the view the window now has, and
  // would otherwise report the old size.
  update_client_size(rt);
}

// Answers from the stored size without a main-thread step, so the result is as recent as the last
// store to it.
void svc_get_client_size(Runtime& rt) {
  using namespace frame_regs;
  const ServiceCall c(rt.machine);
  c.set(CLIENT_WIDTH, static_cast<uint32_t>(rt.shell.client_width.load()));
  c.set(CLIENT_HEIGHT, static_cast<uint32_t>(rt.shell.client_height.load()));
}

void svc_get_display_info(Runtime& rt) {
  using namespace frame_regs;
  const ServiceCall c(rt.machine);
  c.set(DISPLAY_WIDTH, static_cast<uint32_t>(rt.shell.largest_display_width.load()));
  c.set(DISPLAY_HEIGHT, static_cast<uint32_t>(rt.shell.largest_display_height.load()));
  c.set(SIZE_CLASS, static_cast<uint32_t>(rt.shell.size_class.load()));
}

namespace message_regs {
constexpr ServiceParam TEXT = seg0_arg(D3C, "message", "bytes above 127 are read as Mac Roman");
constexpr ServiceParams PARAMS{TEXT};
}  // namespace message_regs

void svc_show_message(Runtime& rt) { show_message(rt, ServiceCall(rt.machine).text(message_regs::TEXT)); }

// Each row names the same parameter list its handler's constants come from, so a register changed
// there changes in both the handler and its description.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_SET_CURSOR_SHAPE,
     .handler = svc_set_cursor_shape,
     .params = cursor_regs::PARAMS,
     .summary = "Sets the mouse cursor over the window; does not wait for the window system."},
    {.number = SVC_SET_WINDOW_TITLE,
     .handler = svc_set_window_title,
     .params = title_regs::PARAMS,
     .summary = "Sets the window title; does not wait for the window system.",
     .edges = "A title of 512 bytes or more shows \"Title too long\"; malformed UTF-8 bytes show as U+FFFD."},
    {.number = SVC_GET_WINDOW_FRAME,
     .handler = svc_get_window_frame,
     .params = frame_regs::GET_PARAMS,
     .summary = "Reads the window frame: screen points from the bottom left of the main display, y upward, the "
                "title bar included. A frame with nonzero size is remembered for service 43.",
     .edges = "All five are 0 until start-up has shown the window."},
    {.number = SVC_SET_WINDOW_FRAME,
     .handler = svc_set_window_frame,
     .params = frame_regs::SET_PARAMS,
     .summary = "Moves and sizes the window, or switches full screen on or off, and waits for it; then the client "
                "size of service 44 is that of the new frame.",
     .edges = "A width or height of 0 restores the frame service 42 last read. A frame smaller than 600 x 400 "
              "becomes 600 x 400 at (30, 20). Images before version 2.2 always use the five-register form."},
    {.number = SVC_GET_CLIENT_SIZE,
     .handler = svc_get_client_size,
     .params = frame_regs::CLIENT_PARAMS,
     .summary = "The size of the window's drawing area that the last frame request gives.",
     .edges = "EV_CLIENT_SIZE tells when the size changes."},
    {.number = SVC_GET_DISPLAY_INFO,
     .handler = svc_get_display_info,
     .params = frame_regs::DISPLAY_PARAMS,
     .summary = "The largest display's size and the size class of the screen bitmap."},
    {.number = SVC_SHOW_MESSAGE,
     .handler = svc_show_message,
     .params = message_regs::PARAMS,
     .summary = "Shows a message box with the text and one button, and waits until the player closes it.",
     .edges = "The text is cut to 1023 bytes. The game's run waits while the box is open; a headless run writes the "
              "text to standard error instead."},
};

}  // namespace

ServiceRows window_service_rows() { return ROWS; }

}  // namespace orva
