#include "shell/window_services.h"

#include <cstdio>
#include <string>

#include "platform/window/platform.h"
#include "dispatch/dispatcher.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "shell/message_box.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

// UTF-8 with every malformed byte replaced by U+FFFD, so that the window
// system is never handed a broken title.
std::string valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  auto cont = [&](size_t k) { return i + k < s.size() && (byte(k) & 0xC0) == 0x80; };
  while (i < s.size()) {
    const uint8_t b0 = byte(0);
    size_t len = 0;
    if (b0 < 0x80) {
      len = 1;
    } else if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
      len = 2;
    } else if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
      const bool overlong = b0 == 0xE0 && byte(1) < 0xA0;
      const bool surrogate = b0 == 0xED && byte(1) >= 0xA0;
      if (!overlong && !surrogate) len = 3;
    } else if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
      const bool overlong = b0 == 0xF0 && byte(1) < 0x90;
      const bool too_big = b0 == 0xF4 && byte(1) >= 0x90;
      if (!overlong && !too_big) len = 4;
    }
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace

void set_cursor_shape(Runtime& rt, uint16_t shape) {
  if (!rt.platform) return;
  const CursorShape cursor = shape == 2 ? CursorShape::PointingHand : CursorShape::Arrow;
  // The cursor belongs to the window system's thread; nobody waits for it.
  Platform* platform = rt.platform;
  platform->post_to_main([platform, cursor] { platform->set_cursor(cursor); });
}

void set_window_title(Runtime& rt, std::string_view text) {
  WindowState& w = rt.window;
  {
    std::lock_guard<std::mutex> guard(w.title_lock);
    w.title = text.size() > TITLE_TEXT_MAX ? std::string("Title too long") : std::string(text);
  }
  if (!rt.platform) return;
  rt.platform->post_to_main([&rt] {
    WindowState& ws = rt.window;
    std::string title;
    {
      std::lock_guard<std::mutex> guard(ws.title_lock);
      title = valid_utf8(ws.title);
    }
    ws.title_change_busy.store(true);
    rt.platform->set_title(title);
    ws.title_change_busy.store(false);
  });
}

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
  if (r.width != 0 && r.height != 0) w.saved_frame = r;
  return r;
}

void set_window_frame(Runtime& rt) { apply_frame_request(rt, false); }

void apply_frame_request(Runtime& rt, bool keep_full_screen_flag) {
  WindowState& w = rt.window;
  FrameRecord& req = w.request;
  if (req.width == 0 || req.height == 0) {
    const int32_t fs = req.full_screen;
    req = w.saved_frame;
    if (keep_full_screen_flag) req.full_screen = fs;
  }
  if (static_cast<uint32_t>(req.width) < static_cast<uint32_t>(MIN_WINDOW_WIDTH) ||
      static_cast<uint32_t>(req.height) < static_cast<uint32_t>(MIN_WINDOW_HEIGHT)) {
    req.x = 30;
    req.y = 20;
    req.width = MIN_WINDOW_WIDTH;
    req.height = MIN_WINDOW_HEIGHT;
  }
  rt.shell.requested_width.store(req.width);
  rt.shell.requested_height.store(req.height);
  if (!rt.shell.launched.load() || !rt.platform) return;
  const bool busy_before = rt.shell.frame_change_busy.load();
  const FrameRecord r = req;
  run_on_main_and_wait(rt, w.frame_change_flag, [&rt, r, busy_before] {
    Platform& p = *rt.platform;
    ShellState& s = rt.shell;
    s.frame_change_busy.store(true);
    if (p.has_window()) {
      if (r.full_screen == 0) {
        p.set_window_frame({r.x, r.y, r.width, r.height});
        if (s.full_screen.load()) p.toggle_full_screen();
      } else if (!s.full_screen.load()) {
        p.toggle_full_screen();
      }
    }
    s.frame_change_busy.store(busy_before);
  });
}

void update_client_size(Runtime& rt) {
  WindowState& w = rt.window;
  if (w.client_size_flag.load()) std::fprintf(stderr, "sswpFLAG\n");
  if (!rt.platform) return;
  run_on_main_and_wait(rt, w.client_size_flag, [&rt] {
    if (!rt.platform->has_window()) return;
    const ViewSize deco = rt.platform->decorations();
    rt.shell.client_width.store(rt.shell.requested_width.load() - deco.width);
    rt.shell.client_height.store(rt.shell.requested_height.load() - deco.height);
  });
}

void collapsed_window_guard(Runtime& rt) {
  if (!rt.shell.launched.load() || !rt.shell.started.load() || !rt.platform) return;
  int32_t width = 0;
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

constexpr uint32_t D28 = 0x28, D2C = 0x2C, D30 = 0x30, D34 = 0x34, D38 = 0x38, D3C = 0x3C;
constexpr uint32_t W8A = 0x8A, W8C = 0x8C, W8E = 0x8E, BEF = 0xEF;

void service_set_cursor_shape(Runtime& rt) { set_cursor_shape(rt, rt.machine.regs.w(W8E)); }

void service_set_window_title(Runtime& rt) {
  const std::string_view text = bytes_string(far_bytes(rt.machine, BEF, D3C), TITLE_TEXT_MAX + 1);
  set_window_title(rt, text);
}

void service_get_window_frame(Runtime& rt) {
  const FrameRecord f = get_window_frame(rt);
  RegisterFile& r = rt.machine.regs;
  r.set_d(D3C, static_cast<uint32_t>(f.x));
  r.set_d(D38, static_cast<uint32_t>(f.y));
  r.set_d(D34, static_cast<uint32_t>(f.width));
  r.set_d(D30, static_cast<uint32_t>(f.height));
  r.set_d(D2C, static_cast<uint32_t>(f.full_screen));
}

void service_set_window_frame(Runtime& rt) {
  const RegisterFile& r = rt.machine.regs;
  FrameRecord& req = rt.window.request;
  if (is_frame_image(rt.machine) && r.d(D28) != 0) {
    // A full-screen request alone: the frame comes from the saved frame,
    // the request keeps its own full-screen flag.
    req = {0, 0, 0, 0, r.sd(D28)};
    apply_frame_request(rt, true);
    return;
  }
  req = {r.sd(D3C), r.sd(D38), r.sd(D34), r.sd(D30), r.sd(D2C)};
  set_window_frame(rt);
  update_client_size(rt);
}

void service_get_client_size(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  r.set_w(W8E, static_cast<uint16_t>(rt.shell.client_width.load()));
  r.set_w(W8C, static_cast<uint16_t>(rt.shell.client_height.load()));
}

void service_get_display_info(Runtime& rt) {
  RegisterFile& r = rt.machine.regs;
  r.set_w(W8E, static_cast<uint16_t>(rt.shell.largest_display_width.load()));
  r.set_w(W8C, static_cast<uint16_t>(rt.shell.largest_display_height.load()));
  r.set_w(W8A, static_cast<uint16_t>(rt.shell.size_class.load()));
}

void service_show_message(Runtime& rt) { show_message(rt, bytes_string(seg0_bytes(rt.machine, D3C))); }

}  // namespace

void register_window_services(ServiceTable& table) {
  table.set(SVC_SET_CURSOR_SHAPE, service_set_cursor_shape);
  table.set(SVC_SET_WINDOW_TITLE, service_set_window_title);
  table.set(SVC_GET_WINDOW_FRAME, service_get_window_frame);
  table.set(SVC_SET_WINDOW_FRAME, service_set_window_frame);
  table.set(SVC_GET_CLIENT_SIZE, service_get_client_size);
  table.set(SVC_GET_DISPLAY_INFO, service_get_display_info);
  table.set(SVC_SHOW_MESSAGE, service_show_message);
}

}  // namespace orva
