#include "platform/window/sdl/sdl_platform.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/process/log_text.h"
#include "platform/process/termination_signals.h"
#include "platform/window/sdl/sdl_desktop_scale.h"
#include "platform/window/sdl/sdl_platform_geometry.h"
#include "platform/window/sdl/sdl_platform_keys.h"
#include "platform/window/sdl/sdl_platform_wayland.h"

namespace orva {

namespace {

using clock = std::chrono::steady_clock;
constexpr auto TICK = std::chrono::milliseconds(5);
constexpr auto LIVE_RESIZE_GAP = std::chrono::milliseconds(250);
// How long a full-screen switch may take before the desktop is taken not to
// carry it out, how long the size is watched after a change for a window
// manager's late answer, and how long a frame change waits for that answer.
constexpr auto FULL_SCREEN_WAIT = std::chrono::milliseconds(1500);
constexpr auto SETTLE_WATCH = std::chrono::milliseconds(2000);
constexpr auto FRAME_WAIT = std::chrono::milliseconds(300);
constexpr unsigned WATCH_EVERY = 4;  // ticks
constexpr int WINDOW_WIDTH = 1000, WINDOW_HEIGHT = 600;
// The smallest frame the runtime makes (view units): a scale at which it
// does not fit the display's usable area is lowered.
constexpr int MIN_FRAME_WIDTH = 600, MIN_FRAME_HEIGHT = 400;

int view_button(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return BUTTON_LEFT;
    case SDL_BUTTON_RIGHT: return BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE: return BUTTON_MIDDLE;
    default: return sdl_button - 1;  // X1 -> 3, X2 -> 4, ...
  }
}

bool has_value(const char* v) { return v && *v; }

// Wayland is reached through a socket in $XDG_RUNTIME_DIR (or an absolute
// $WAYLAND_DISPLAY).
bool wayland_reachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (has_value(display) && display[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return has_value(runtime) && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode);
}

// The platform whose display the X library reports lost.
std::atomic<SdlPlatform*> current_platform{nullptr};

extern "C" void ignore_sound_library_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports every device it fails to find on standard error, before SDL
// says (once, through the sound system) that there is no device. Its error
// handler is replaced in the library SDL will load; without the library
// there is nothing to silence.
void silence_sound_library() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler) set_handler(ignore_sound_library_error);
  // Kept loaded: the handler must outlive every use of the library.
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlOptions& options, std::string& error) {
  // The close button only asks the image; quitting is the quit request's.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's class (X11) and application id (Wayland) are "orva"
  // whatever the executable is called, so that desktops match the window to
  // the desktop entry's StartupWMClass. SDL reads these from the environment;
  // a value the user set is kept.
  ::setenv("SDL_VIDEO_X11_WMCLASS", "orva", 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "orva", 0);
  // SIGINT and SIGTERM end the runtime (the shell's own handlers), they are
  // not SDL_QUIT, which is the desktop's Quit command.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool x11 = has_value(std::getenv("DISPLAY"));
  if (!wayland_reachable() && !has_value(std::getenv("SDL_VIDEODRIVER"))) {
    // Trying Wayland without its runtime folder only makes the library
    // complain on standard error.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  silence_sound_library();
  // Without a decorations plugin the window gets none either way; leaving
  // the library out keeps its complaint off standard error (the package
  // recommends the plugin).
  if (!window_decoration_plugin_present()) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  if (x11) x11_catch_errors();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = x11 || wayland_reachable() ? SDL_GetError() : "no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
    return nullptr;
  }
  // Without a display SDL falls back to drivers that show nothing; those
  // serve only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_Quit();
    error = "no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
    return nullptr;
  }
  SdlOptions fitted = options;
  // No scale chosen: the desktop's, where the default window fits at it.
  const bool from_desktop = options.scale == 0;
  fitted.scale = from_desktop ? sdl_desktop_scale() : std::clamp(options.scale, 1, 8);
  SDL_Rect usable{};
  if (SDL_GetNumVideoDisplays() > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int scale =
        fitting_scale(fitted.scale, {usable.x, usable.y, usable.w, usable.h},
                      from_desktop ? WINDOW_WIDTH : MIN_FRAME_WIDTH, from_desktop ? WINDOW_HEIGHT : MIN_FRAME_HEIGHT);
    if (scale != fitted.scale && !from_desktop) {
      std::fprintf(stderr, "orva: --scale %d does not fit the display's usable %dx%d points; using %d\n", fitted.scale,
                   usable.w, usable.h, scale);
    }
    fitted.scale = scale;
  }
  std::unique_ptr<SdlPlatform> p(new SdlPlatform(fitted));
  current_platform.store(p.get());
  // Set once SDL's X11 driver runs, so that it is the handler in force.
  if (driver && std::strcmp(driver, "x11") == 0) x11_on_connection_lost(&SdlPlatform::x11_connection_lost);
  p->wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  p->controllers_.start(options.controller_mappings);
  p->refresh_displays();
  return p;
}

SdlPlatform::SdlPlatform(const SdlOptions& options)
    : options_(options), main_thread_(std::this_thread::get_id()), main_tid_(static_cast<pid_t>(syscall(SYS_gettid))) {
  options_.scale = std::clamp(options_.scale, 1, 8);
}

SdlPlatform::~SdlPlatform() {
  SdlPlatform* self = this;
  current_platform.compare_exchange_strong(self, nullptr);
  controllers_.stop();
  // Without the display nothing of it is touched again.
  if (display_gone_) return;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
  SDL_Quit();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void SdlPlatform::wake() {
  // Not through SDL's event queue: pushing an event from another thread
  // speaks to the X server (SDL wakes its waiting thread through it), and
  // once the server has gone the X library would end the process from the
  // thread that pushed.
  if (wake_posted_.exchange(true)) return;
  const uint64_t one = 1;
  (void)!::write(wake_fd_, &one, sizeof one);
}

void SdlPlatform::wait_for_events(int timeout_ms) {
  pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {x11_connection_fd(window_), POLLIN, 0}};
  ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (fds[0].revents & POLLIN) {
    wake_posted_.store(false);
    uint64_t count = 0;
    (void)!::read(wake_fd_, &count, sizeof count);
  }
}

void SdlPlatform::post_to_main(std::function<void()> step) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    steps_.push_back(std::move(step));
  }
  wake();
}

void SdlPlatform::invalidate(const PixelRect& rect) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    paint_requests_.push_back(rect);
  }
  wake();
}

void SdlPlatform::show_message_box(const std::string& utf8_text) {
  if (boxes_ended_.load()) {
    write_log_line(stderr, "orva: message: ", utf8_text);
    return;
  }
  SDL_MessageBoxButtonData button{};
  button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  button.buttonid = 0;
  button.text = "Sigh";
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.window = window_;
  box.title = title_.c_str();
  box.message = utf8_text.c_str();
  box.numbuttons = 1;
  box.buttons = &button;
  int pressed = 0;
  box_open_.store(true);
  const int failed = SDL_ShowMessageBox(&box, &pressed);
  box_open_.store(false);
  if (failed != 0) write_log_line(stderr, "orva: message: ", utf8_text);
}

void SdlPlatform::end_message_boxes() {
  boxes_ended_.store(true);
  // SDL shows a box from a process the main thread forks and waits for;
  // ending that process dismisses the box. The box may be about to open, so
  // look again for a short while.
  const std::string children = "/proc/self/task/" + std::to_string(main_tid_) + "/children";
  for (int attempt = 0; attempt < 100 && box_open_.load(); ++attempt) {
    std::ifstream in(children);
    for (pid_t pid = 0; in >> pid;) {
      if (pid > 0) kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void SdlPlatform::refresh_displays() {
  const int scale = options_.scale;
  std::vector<DisplayBounds> list;
  const int n = SDL_GetNumVideoDisplays();
  int main_height = 0;
  for (int i = 0; i < n && i < 8; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (list.empty()) main_height = r.h;
    list.push_back({r.x / scale, r.y / scale, r.w / scale, r.h / scale});
  }
  std::lock_guard<std::mutex> guard(displays_lock_);
  displays_ = std::move(list);
  main_height_points_ = main_height;
}

std::vector<DisplayBounds> SdlPlatform::displays() const {
  std::lock_guard<std::mutex> guard(displays_lock_);
  return displays_;
}

ViewSize SdlPlatform::main_screen_size() const {
  std::lock_guard<std::mutex> guard(displays_lock_);
  if (displays_.empty()) return {};
  return {displays_[0].width, displays_[0].height};
}

void SdlPlatform::create_window(const std::string& title) {
  title_ = title;
  const int s = options_.scale;
  int main_height;
  {
    std::lock_guard<std::mutex> guard(displays_lock_);
    main_height = main_height_points_;
  }
  // Content rectangle (50, 0) in bottom-up screen coordinates, inside the
  // usable area (the decorations are fitted in once they are known).
  SdlWindowPlacement place;
  place.x = 50 * s;
  place.y = std::max(0, main_height - WINDOW_HEIGHT * s);
  place.width = WINDOW_WIDTH * s;
  place.height = WINDOW_HEIGHT * s;
  place = fit_placement(place, usable_area());
  window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::fprintf(stderr, "orva: cannot create the window: %s\n", SDL_GetError());
    return;
  }
  if (!create_renderer()) return;
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  SDL_StartTextInput();
}

void SdlPlatform::show_window() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  notified_size_ = client_points();
  settle_until_ = clock::now() + SETTLE_WATCH;
  render();
}

DisplayBounds SdlPlatform::usable_area() const {
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (index < 0) index = 0;
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(index, &r) != 0 && SDL_GetDisplayBounds(index, &r) != 0) {
    return {0, 0, 1 << 20, 1 << 20};
  }
  return {r.x, r.y, r.w, r.h};
}

PointSize SdlPlatform::client_points() const {
  if (!window_) return {};
  if (const auto r = x11_client_rect(window_)) return {r->width, r->height};
  PointSize p;
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

int SdlPlatform::density() const {
  if (!window_ || !renderer_) return 1;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) return 1;
  return pixel_density(ow, ww);
}

ViewSize SdlPlatform::view_size() const {
  if (!window_) return {};
  const PointSize p = client_points();
  return {p.width / options_.scale, p.height / options_.scale};
}

bool SdlPlatform::window_full_screen() const { return window_ && full_screen_; }

namespace {

bool sdl_full_screen(SDL_Window* w) { return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0; }

}  // namespace

namespace {

// Where the window is: the X server's answer where there is one (SDL's
// record runs ahead of the window, and behind a window manager's changes).
SdlWindowPlacement placement_of(SDL_Window* w) {
  SdlWindowPlacement p;
  if (const auto r = x11_client_rect(w)) {
    p.x = r->x;
    p.y = r->y;
    p.width = r->width;
    p.height = r->height;
  } else {
    SDL_GetWindowPosition(w, &p.x, &p.y);
    SDL_GetWindowSize(w, &p.width, &p.height);
  }
  if (SDL_GetWindowBordersSize(w, &p.top, &p.left, &p.bottom, &p.right) != 0) {
    p.top = p.left = p.bottom = p.right = 0;
  }
  return p;
}

}  // namespace

WindowFrame SdlPlatform::window_frame() const {
  if (!window_) return {};
  std::lock_guard<std::mutex> guard(displays_lock_);
  return frame_from_sdl(placement_of(window_), main_height_points_, options_.scale);
}

ViewSize SdlPlatform::decorations() const {
  if (!window_) return {};
  const SdlWindowPlacement p = placement_of(window_);
  return {(p.left + p.right) / options_.scale, (p.top + p.bottom) / options_.scale};
}

void SdlPlatform::set_window_frame(const WindowFrame& frame) {
  if (!window_) return;
  // A window in full screen (or switching) keeps the desktop's frame; the
  // windowed frame is set once full screen has ended.
  if (full_screen_ || full_screen_notice_ || sdl_full_screen(window_)) {
    frame_after_full_screen_ = frame;
    return;
  }
  apply_frame(frame);
}

void SdlPlatform::apply_frame(const WindowFrame& frame, bool leaving_full_screen) {
  int main_height;
  {
    std::lock_guard<std::mutex> guard(displays_lock_);
    main_height = main_height_points_;
  }
  SdlWindowPlacement borders = placement_of(window_);
  const auto no_borders = [](const SdlWindowPlacement& p) {
    return p.top == 0 && p.left == 0 && p.bottom == 0 && p.right == 0;
  };
  if (no_borders(borders)) borders = windowed_borders_;
  if (no_borders(borders) && leaving_full_screen && x11_full_screen_supported(window_)) {
    // Out of full screen the window manager puts the decorations back a
    // moment later; a frame fitted without them would make its client area
    // the whole frame. Wait for them a little (read from the window itself:
    // SDL's record follows only with its events).
    const auto end = clock::now() + FRAME_WAIT;
    for (;;) {
      if (const auto e = x11_frame_extents(window_); e && (e->top || e->left || e->bottom || e->right)) {
        borders.top = e->top;
        borders.left = e->left;
        borders.bottom = e->bottom;
        borders.right = e->right;
        break;
      }
      if (clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  applied_frame_ = frame;
  applied_borders_ = {0, 0, 0, 0, borders.top, borders.left, borders.bottom, borders.right};
  const SdlWindowPlacement p =
      fit_placement(sdl_from_frame(frame, borders, main_height, options_.scale), usable_area());
  SDL_SetWindowSize(window_, p.width, p.height);
  SDL_SetWindowPosition(window_, p.x, p.y);
  // A window manager carries the change out later; the size told afterwards
  // should be the one it gives, so wait for it a little.
  const auto end = clock::now() + FRAME_WAIT;
  while (client_points() != PointSize{p.width, p.height} && clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  settle_until_ = clock::now() + SETTLE_WATCH;
}

void SdlPlatform::toggle_full_screen() {
  if (!window_) return;
  const bool entering = !(full_screen_ || sdl_full_screen(window_));
  if (entering && !x11_full_screen_supported(window_)) {
    // Nobody can carry the switch out (no window manager): the window stays
    // as it is, nothing is drawn at a size it does not have, and nobody is
    // told of a change.
    refuse_full_screen();
    return;
  }
  if (entering) {
    const SdlWindowPlacement p = placement_of(window_);
    windowed_borders_ = {0, 0, 0, 0, p.top, p.left, p.bottom, p.right};
  }
  if (SDL_SetWindowFullscreen(window_, entering ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "orva: full screen: %s\n", SDL_GetError());
    return;
  }
  last_full_screen_ = sdl_full_screen(window_);
  applied_frame_.reset();
  full_screen_notice_ = entering ? WindowNotice::EnteredFullScreen : WindowNotice::ExitedFullScreen;
  full_screen_deadline_ = clock::now() + FULL_SCREEN_WAIT;
  settle_until_ = full_screen_deadline_ + SETTLE_WATCH;
}

void SdlPlatform::check_size() {
  const PointSize now_size = client_points();
  if (now_size == notified_size_) return;
  notified_size_ = now_size;
  const auto now = clock::now();
  if (!live_resize_ && now - last_resize_ < LIVE_RESIZE_GAP) {
    live_resize_ = true;
    notify(WindowNotice::LiveResizeStarted);
  }
  last_resize_ = now;
  notify(WindowNotice::FrameChanged);
  notify(WindowNotice::Resized);
  render();
}

void SdlPlatform::finish_full_screen_switch(bool waited) {
  if (!full_screen_notice_) return;
  const bool entering = *full_screen_notice_ == WindowNotice::EnteredFullScreen;
  SDL_Rect display{};
  const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayBounds(index, &display) != 0) display = {0, 0, 0, 0};
  const PointSize size = client_points();
  const bool covers = size.width >= display.w && size.height >= display.h;
  if (!waited && covers != entering) return;  // not there yet
  full_screen_notice_.reset();
  if (entering && !covers) {
    // Nobody carried the switch out (no window manager): SDL's record says
    // full screen while the window stays as it was. Take the request back
    // and tell nobody it happened.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, size.width, size.height);
    last_full_screen_ = sdl_full_screen(window_);
    notified_size_ = client_points();
    refuse_full_screen();
    return;
  }
  if (!entering && !full_screen_) {
    // Leaving a full screen that never began: nothing changed to tell.
    render();
    return;
  }
  full_screen_ = entering;
  if (!entering && frame_after_full_screen_) {
    const WindowFrame frame = *frame_after_full_screen_;
    frame_after_full_screen_.reset();
    apply_frame(frame, true);
  }
  check_size();
  // Without a size change (the window already covered the screen) the view
  // is still looked at again.
  notify(WindowNotice::FrameChanged);
  notify(entering ? WindowNotice::EnteredFullScreen : WindowNotice::ExitedFullScreen);
  render();
}

bool SdlPlatform::leaving_to_kept_frame() const {
  return full_screen_notice_ == WindowNotice::ExitedFullScreen && frame_after_full_screen_.has_value();
}

void SdlPlatform::refuse_full_screen() {
  if (!told_no_full_screen_) {
    std::fprintf(stderr, "orva: the desktop did not switch to full screen (is a window manager running?)\n");
    told_no_full_screen_ = true;
  }
  // A windowed frame kept for the end of full screen is set now.
  if (frame_after_full_screen_) {
    const WindowFrame frame = *frame_after_full_screen_;
    frame_after_full_screen_.reset();
    apply_frame(frame);
  }
  render();
}

void SdlPlatform::set_title(const std::string& utf8_title) {
  if (window_) SDL_SetWindowTitle(window_, utf8_title.c_str());
}

void SdlPlatform::set_cursor(CursorShape shape) {
  SDL_Cursor* c = shape == CursorShape::PointingHand ? hand_ : arrow_;
  if (c) SDL_SetCursor(c);
}

void SdlPlatform::warp_pointer(int x, int y) {
  if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) {
    SDL_WarpMouseInWindow(window_, x * options_.scale, y * options_.scale);
  }
}

void SdlPlatform::notify(WindowNotice notice) {
  if (sink_) sink_->window(notice);
}

void SdlPlatform::handle_window_event(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // SDL's record may run ahead of the window (it changes when SDL asks,
      // not when the change is done): only a change of the window's real
      // client area is notified.
      if (!leaving_to_kept_frame()) check_size();
      if (full_screen_notice_) {
        finish_full_screen_switch(false);
      } else if (const bool fs = sdl_full_screen(window_); fs != last_full_screen_) {
        // The desktop's own full-screen control.
        last_full_screen_ = fs;
        full_screen_ = fs;
        notify(WindowNotice::FrameChanged);
        notify(fs ? WindowNotice::EnteredFullScreen : WindowNotice::ExitedFullScreen);
      }
      render();
      break;
    }
    case SDL_WINDOWEVENT_MOVED: notify(WindowNotice::Moved); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!minimized_) {
        minimized_ = true;
        notify(WindowNotice::Minimized);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      if (minimized_) {
        minimized_ = false;
        notify(WindowNotice::Restored);
      }
      render();
      break;
    case SDL_WINDOWEVENT_EXPOSED: render(); break;
    case SDL_WINDOWEVENT_CLOSE: notify(WindowNotice::CloseButton); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: notify(WindowNotice::Activated); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: notify(WindowNotice::Deactivated); break;
    default: break;
  }
}

void SdlPlatform::handle_key(const SDL_KeyboardEvent& k, MainLoopClient& client) {
  InputEvent e;
  e.kind = k.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
  e.key_code = key_code_for_scancode(k.keysym.scancode);
  e.repeat = k.repeat != 0;
  e.has_characters = k.keysym.sym != SDLK_UNKNOWN;
  e.modifiers = modifiers_from_sdl(k.keysym.mod);
  if (sink_) run_command(sink_->input(e), client);
}

void SdlPlatform::run_command(RuntimeCommand command, MainLoopClient& client) {
  switch (command) {
    case RuntimeCommand::None: break;
    case RuntimeCommand::Quit: client.quit_request(); break;
    case RuntimeCommand::ToggleFullScreen: toggle_full_screen(); break;
    case RuntimeCommand::Screenshot:
      screenshot_pending_ = true;
      render();
      break;
  }
}

void SdlPlatform::handle(const SDL_Event& ev, MainLoopClient& client) {
  const int s = options_.scale;
  InputEvent e;
  switch (ev.type) {
    case SDL_QUIT: client.quit_request(); return;
    case SDL_WINDOWEVENT: handle_window_event(ev.window); return;
    case SDL_DISPLAYEVENT: refresh_displays(); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handle_key(ev.key, client); return;
    case SDL_TEXTINPUT:
      e.kind = InputKind::Text;
      e.text = ev.text.text;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
      e.button = view_button(ev.button.button);
      e.clicks = ev.button.clicks;
      e.x = ev.button.x / s;
      e.y = ev.button.y / s;
      break;
    case SDL_MOUSEMOTION:
      e.kind = InputKind::PointerMove;
      e.x = ev.motion.x / s;
      e.y = ev.motion.y / s;
      break;
    case SDL_MOUSEWHEEL: {
      e.kind = InputKind::Wheel;
      e.x = ev.wheel.mouseX / s;
      e.y = ev.wheel.mouseY / s;
      e.wheel_dy = ev.wheel.preciseY;
      e.wheel_dx = -ev.wheel.preciseX;  // the runtime counts leftward as positive
      break;
    }
    default:
      if (const std::optional<InputEvent> controller = controllers_.translate(ev)) {
        e = *controller;
        break;
      }
      return;
  }
  if (sink_) run_command(sink_->input(e), client);
}

void SdlPlatform::run_pending_steps() { run_queued_steps(lock_, steps_); }

void SdlPlatform::serve_paint_requests(MainLoopClient& client) {
  bool painted = false;
  for (;;) {
    PixelRect rect;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (paint_requests_.empty()) break;
      rect = paint_requests_.front();
      paint_requests_.pop_front();
    }
    // Every request gets its paint pass, which releases the VM thread even
    // when the window shows nothing (minimized, or the area outside it).
    client.paint(rect);
    painted = true;
  }
  if (painted) render_changed();
}

void SdlPlatform::after_tick() {
  const auto now = clock::now();
  check_wayland_connection();
  if (display_gone_) return;
  if (live_resize_ && now - last_resize_ >= LIVE_RESIZE_GAP) {
    live_resize_ = false;
    notify(WindowNotice::LiveResizeEnded);
  }
  if (!window_lost_ && x11_take_window_lost() && window_ && !x11_client_rect(window_)) {
    // Another client destroyed the window: the game ends as if the desktop
    // had ended the session.
    x11_take_window_lost();
    window_lost_ = true;
    std::fprintf(stderr, "orva: the window was destroyed by another program; ending the game\n");
    ::kill(::getpid(), SIGHUP);
  }
  if (full_screen_notice_) {
    if (!leaving_to_kept_frame()) check_size();
    finish_full_screen_switch(now >= full_screen_deadline_);
  } else if (now < settle_until_) {
    // One look at the window every few ticks; the rest only when it changed.
    if (++watch_ticks_ % WATCH_EVERY != 0) return;
    const SdlWindowPlacement p = placement_of(window_);
    if (p == watched_) return;
    watched_ = p;
    check_size();
    if (applied_frame_ && !full_screen_ && !sdl_full_screen(window_) &&
        SdlWindowPlacement{0, 0, 0, 0, p.top, p.left, p.bottom, p.right} != applied_borders_) {
      apply_frame(*applied_frame_);
      return;
    }
    refit(p);
  } else {
    applied_frame_.reset();
  }
}

void SdlPlatform::display_gone(const char* what) {
  if (display_gone_) return;
  display_gone_ = true;
  std::fprintf(stderr, "orva: %s; ending the game\n", what);
  boxes_ended_.store(true);
  // Left as they are: freeing them would speak to the display.
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  arrow_ = hand_ = nullptr;
  ::kill(::getpid(), SIGHUP);
}

int SdlPlatform::serve_without_display() {
  auto next_tick = clock::now() + TICK;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) return status_;
    }
    run_pending_steps();
    if (client_) serve_paint_requests(*client_);
    if (clock::now() >= next_tick) {
      next_tick = clock::now() + TICK;
      if (client_) client_->tick();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SdlPlatform::x11_connection_lost() {
  SdlPlatform* p = current_platform.load();
  // Only the main thread serves the loop; the X library is used nowhere
  // else, so this is where it reports.
  if (p && p->is_main_thread() && p->client_) {
    p->display_gone("the X server's connection was lost");
    p->serve_without_display();
    end_by_signal(SIGHUP, false);
  }
  std::fprintf(stderr, "orva: the X server's connection was lost\n");
  std::fflush(nullptr);
  std::_Exit(1);
}

void SdlPlatform::check_wayland_connection() {
  if (window_ && wayland_connection_failed(window_)) display_gone("the Wayland compositor went away");
}

void SdlPlatform::refit(const SdlWindowPlacement& p) {
  if (full_screen_ || sdl_full_screen(window_)) return;
  const SdlWindowPlacement fitted = fit_placement(p, usable_area());
  if (fitted == p) return;
  SDL_SetWindowSize(window_, fitted.width, fitted.height);
  SDL_SetWindowPosition(window_, fitted.x, fitted.y);
}

void SdlPlatform::pump(MainLoopClient& client) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, client);
  run_pending_steps();
  serve_paint_requests(client);
}

int SdlPlatform::run_main_loop(MainLoopClient& client) {
  auto next_tick = clock::now() + TICK;
  last_full_screen_ = sdl_full_screen(window_);
  client_ = &client;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) break;
    }
    if (display_gone_) {
      serve_without_display();
      break;
    }
    // The wait is in whole milliseconds: round up, so that the last fraction
    // of a millisecond before a tick is slept, not polled.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_tick - clock::now()).count();
    wait_for_events(static_cast<int>(std::clamp<long long>(wait, 0, 5)));
    pump(client);
    if (clock::now() >= next_tick) {
      next_tick += TICK;
      // After a long stall (a message box), tick once and carry on.
      if (clock::now() > next_tick + 20 * TICK) next_tick = clock::now() + TICK;
      client.tick();
      after_tick();
    }
  }
  client_ = nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  return status_;
}

void SdlPlatform::stop(int status) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!stopping_) status_ = status;
    stopping_ = true;
  }
  wake();
}

}  // namespace orva
