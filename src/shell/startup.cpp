#include "shell/startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_system.h"
#include "audio/music_player.h"
#include "dispatch/dispatcher.h"
#include "files/bounded_read.h"
#include "files/file_system.h"
#include "files/folders.h"
#include "files/host_paths.h"
#include "files/regular_file.h"
#include "graphics/bitmap.h"
#include "graphics/font_file_load.h"
#include "graphics/graphics_state.h"
#include "graphics/print_state.h"
#include "graphics/text_state.h"
#include "platform/process/log_text.h"
#include "platform/process/termination_signals.h"
#include "runtime/runtime.h"
#include "shell/game_timers.h"
#include "shell/input_recorder.h"
#include "shell/presentation.h"
#include "shell/screen_paint.h"
#include "shell/script_player.h"
#include "shell/service_registry.h"
#include "shell/shell_events.h"
#include "shell/shell_state.h"
#include "shell/startup_failure.h"
#include "shell/window_places.h"
#include "shell/window_state.h"
#include "vm/event_codes.h"
#include "vm/image_loader.h"

namespace orva {

namespace {

constexpr const char* IMAGE_NAME = "main.zb";
// The box's text when there is no place for the game's data.
constexpr const char* DATA_FOLDER_MISSING_MESSAGE = "No folder for the game's data";

struct ScreenSize {
  int32_t width, height;
};
constexpr ScreenSize SCREEN_SIZE_TABLE[] = {{640, 480},   {800, 600},   {1024, 768},   {1152, 864},
                                            {1280, 1024}, {1600, 1200}, {60000, 60000}};

}  // namespace

namespace {

// What is wrong with the image file of `file_size` bytes and the header it
// has, after its path on standard error and in the message box.
std::string load_failure_text(LoadStatus status, uint64_t file_size, const ImageHeader& header) {
  switch (status) {
    case LoadStatus::NotFound: return std::strerror(ENOENT);
    case LoadStatus::HeaderShort: return "too short for a program image (" + std::to_string(file_size) + " bytes)";
    case LoadStatus::NotImage: return "not a program image";
    case LoadStatus::TooNew: return "the image needs a newer version of orva";
    case LoadStatus::NoMemory: return "not enough memory for the image";
    case LoadStatus::BodyShort:
      return "cut short: the image has " + std::to_string(header.image_size) + " bytes, the file " +
             std::to_string(file_size);
    case LoadStatus::ReadFailed: return std::strerror(EIO);
    case LoadStatus::Ok: break;
  }
  return "cannot be loaded";
}

// Why a file that is there was not read.
std::string read_failure_reason(ReadStatus status, const std::string& path) {
  switch (status) {
    case ReadStatus::CannotOpen: return open_failure_reason(path);
    case ReadStatus::TooLarge:
      return "larger than the " + std::to_string(MAX_IMAGE_FILE_BYTES >> 20) + " MiB an image may have";
    case ReadStatus::NoMemory: return std::strerror(ENOMEM);
    case ReadStatus::ReadFailed: return std::strerror(EIO);
    case ReadStatus::Ok: break;
  }
  return {};
}

// The box's text: the loader's message, and for an image cut short (which the
// loader shows none for) the message of a failed read.
const char* image_failure_message(LoadStatus status) {
  if (const char* message = load_status_message(status)) return message;
  return load_status_message(LoadStatus::HeaderShort);
}

// The image file read straight into VM memory: a regular file's size is
// checked before anything is read (a file over MAX_IMAGE_FILE_BYTES is
// refused unread), then its header, and the body goes where the image runs,
// never through a buffer of its own. `read` tells what became of the file
// itself; `file_size` and `header` are what was found, for the report.
LoadStatus read_image_file(Machine& m, const std::string& path, ReadStatus& read, uint64_t& file_size,
                           ImageHeader& header) {
  const FileStream f = open_stream_without_waiting(path);
  read = ReadStatus::CannotOpen;
  if (!f) return LoadStatus::NotFound;
  struct stat st {};
  const bool regular = ::fstat(::fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode);
  if (regular && static_cast<uint64_t>(st.st_size) > MAX_IMAGE_FILE_BYTES) {
    read = ReadStatus::TooLarge;
    return LoadStatus::NoMemory;
  }
  uint8_t head[IMAGE_HEADER_SIZE];
  const size_t got = std::fread(head, 1, sizeof head, f.get());
  if (std::ferror(f.get())) {
    read = ReadStatus::ReadFailed;
    return LoadStatus::HeaderShort;
  }
  read = ReadStatus::Ok;
  // A file whose size is not known beforehand (a device) may give at most
  // the largest image file.
  file_size = got < sizeof head ? got : regular ? static_cast<uint64_t>(st.st_size) : MAX_IMAGE_FILE_BYTES;
  parse_image_header(std::span<const uint8_t>(head, got), header);
  const LoadStatus status =
      load_image(m, std::span<const uint8_t>(head, got), file_size,
                 [&f](uint8_t* dest, uint64_t count) { return std::fread(dest, 1, count, f.get()) == count; });
  if (status == LoadStatus::ReadFailed) read = ReadStatus::ReadFailed;
  return status;
}

}  // namespace

bool load_program_image(Runtime& rt) {
  LoadStatus status = LoadStatus::NotFound;
  const std::string& folder = rt.files.folders.resource_folder;
  const auto path = find_existing(folder, IMAGE_NAME);
  ReadStatus read = ReadStatus::CannotOpen;
  uint64_t file_size = 0;
  ImageHeader header{};
  if (path) status = read_image_file(rt.machine, *path, read, file_size, header);
  if (status == LoadStatus::Ok) {
    rt.vm.queue.clear();
    return true;
  }
  const std::string shown = path ? *path : folder + IMAGE_NAME;
  const std::string reason =
      path && read != ReadStatus::Ok ? read_failure_reason(read, *path) : load_failure_text(status, file_size, header);
  report_startup_failure(rt.platform, image_failure_message(status), shown + ": " + reason);
  return false;
}

void measure_displays(Runtime& rt) {
  int32_t width = 0, height = 0;
  if (rt.platform) {
    const auto displays = rt.platform->displays();
    for (size_t i = 0; i < displays.size() && i < 8; ++i) {
      width = std::max(width, displays[i].width);
      height = std::max(height, displays[i].height);
    }
  }
  rt.shell.largest_display_width.store(width);
  rt.shell.largest_display_height.store(height);
  rt.graphics.largest_display_width.store(width);
  rt.graphics.largest_display_height.store(height);
  const Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
  int32_t size_class = 0;
  if (screen.logical_width >= 640) {
    for (int32_t i = 0;
         SCREEN_SIZE_TABLE[i].width <= screen.logical_width && SCREEN_SIZE_TABLE[i].height <= screen.logical_height;
         ++i) {
      size_class = i;
    }
  }
  rt.shell.size_class.store(size_class);
}

void reset_screen(Runtime& rt, int32_t width, int32_t height) {
  Bitmap& screen = rt.graphics.bitmaps.slots[SCREEN_BITMAP];
  const bool existed = screen.occupied();
  const uint16_t orientation = screen.orientation;
  measure_displays(rt);
  screen_bitmap_create(rt.graphics);
  if (screen.pixels) {
    std::memset(screen.pixels.get(), 0, size_t{screen.line_length} * screen.physical_height);
  }
  dirty_rect_add(rt.graphics, 0, 0, screen.physical_width, screen.physical_height);
  screen.orientation = orientation;
  if (width == 0) {
    width = rt.shell.largest_display_width.load();
    height = rt.shell.largest_display_height.load();
  }
  screen.logical_width = static_cast<uint16_t>(std::clamp<int32_t>(width, 0, 0xFFFF));
  screen.logical_height = static_cast<uint16_t>(std::clamp<int32_t>(height, 0, 0xFFFF));
  if (existed && rt.shell.startup_stage.load() >= 2) rt.vm.queue.post(EV_SCREEN_RESET, 0, 0, 0);
}

void shutdown_sweep(Runtime& rt) {
  static std::mutex sweep_lock;
  std::lock_guard<std::mutex> guard(sweep_lock);
  stop_all_timers(rt);
  BitmapTable& table = rt.graphics.bitmaps;
  for (uint32_t handle = table.count; handle-- > 1;) bitmap_free(table, handle);
  bitmap_free(table, SCREEN_BITMAP);
  rt.text.fonts = FontFile{};
  end_audio(rt);
}

void end_process_now(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

void end_process_now(int status, int sig) {
  if (sig != 0) end_by_signal(sig, false);
  end_process_now(status);
}

void Shell::tick() {
  orva::tick(rt_);
  if (input_) input_->tick();
  if (quit_pending_ && rt_.vm.answered(quit_generation_)) {
    quit_pending_ = false;
    if (rt_.vm.last_result.load() != 0) terminate();
  }
  if (!terminating_ && rt_.vm.quit_state.load() != 0) {
    // The image executed QUIT: its EV_QUIT run gets the same bounded wait.
    terminating_ = true;
    terminate_ticks_ = 0;
  }
  if (!terminating_) return;
  if (rt_.vm.ended.load()) {
    rt_.platform->stop(0);
  } else if (++terminate_ticks_ > QUIT_WAIT_TICKS) {
    // An abandoned EV_QUIT may have saved nothing: not a success.
    force_end("the game did not finish quitting in time; quitting without it", 1);
  }
}

void Shell::paint(const PixelRect&) {
  paint_pass(rt_, [this](const ScreenRect& r) { paint_screen_rect(rt_, r); });
}

void Shell::quit_request() {
  if (terminating_) {
    force_end("quitting at once", 0);
    return;
  }
  if (quit_pending_) {
    // A second Quit while the image has not answered the first: the image may
    // be stuck, and the user must always be able to leave.
    force_end("no answer to the quit request; quitting", 0);
    return;
  }
  quit_pending_ = true;
  quit_generation_ = rt_.vm.replace_queue_pending(EV_CLOSE_REQUEST);
}

void Shell::close_unanswered() {
  force_end(terminating_ ? "quitting at once" : "no answer to the close button; quitting", 0);
}

void Shell::terminate(int sig) {
  if (terminating_) return;
  terminating_ = true;
  rt_.shell.termination_signal.store(sig);
  quit_pending_ = false;
  terminate_ticks_ = 0;
  stop_music(rt_);
  if (!rt_.shell.started.load()) {
    // Nothing to save yet, and an EV_QUIT before the image's start would
    // have it save a state it never loaded.
    rt_.vm.request_stop();
    return;
  }
  // An image that executed QUIT runs EV_QUIT by itself.
  if (rt_.vm.quit_state.load() == 0) quit_generation_ = rt_.vm.replace_queue_pending(EV_QUIT);
}

void Shell::force_end(const char* why, int status) {
  std::fprintf(stderr, "orva: %s\n", why);
  forced_ = true;
  rt_.platform->stop(status);
}

namespace {

// The VM thread of a run: joined once it has ended. A thread that does not
// end (the image is stuck inside a run) keeps the runtime in use, so the
// process then ends at once rather than free anything under it.
class VmThreadRunner {
 public:
  VmThreadRunner(VmThreadState& state, VmThread& thread) : state_(state), thread_([&thread] { thread.run(); }) {}
  ~VmThreadRunner() { end(1); }
  // Ends the thread (waiting for a run under way, briefly); `status` is the
  // exit status should it not end.
  void end(int status) {
    if (!thread_.joinable()) return;
    if (!state_.stop_and_wait(std::chrono::milliseconds(QUIT_WAIT_TICKS * 5))) {
      std::fprintf(stderr, "orva: the game is still running; quitting without it\n");
      end_process_now(status);
    }
    thread_.join();
  }

 private:
  VmThreadState& state_;
  std::thread thread_;
};

}  // namespace

FolderLocation locate_game(const RuntimeOptions& options) {
  FolderRequest request;
  request.game_path = options.game_path;
  if (!options.name.empty()) request.display_name = options.name;
  if (!options.data_dir.empty()) request.data_dir = options.data_dir;
  return locate_folders(request);
}

void report_folder_failure(Platform* platform, const FolderLocation& location) {
  const char* box_text = location.problem == FolderProblem::DataFolder ? DATA_FOLDER_MISSING_MESSAGE
                                                                       : load_status_message(LoadStatus::NotFound);
  report_startup_failure(platform, box_text, location.error);
}

int run_runtime(Runtime& rt, const RuntimeOptions& options) {
  FolderLocation location = locate_game(options);
  if (location.problem != FolderProblem::None) {
    report_folder_failure(rt.platform, location);
    return 1;
  }
  rt.files.folders = std::move(location.folders);

  build_service_table(rt.services);
  rt.host_services.flush_before_sleep = flush_screen;
  RuntimeHost host(rt);
  host.set_debug_log(options.debug_log);
  rt.window.diagnostics = options.debug_log;
  // A printout's viewer writes into the debug log file, never onto the
  // runtime's own standard error.
  rt.print.viewer.output_fd = options.debug_log && options.debug_log != stderr ? ::fileno(options.debug_log) : -1;
  host.set_trace(options.trace);
  host.set_event_runner(options.event_runner);
  rt.machine.host = &host;

  // Termination signals from here on: the first ends the game without
  // asking it (closing any message box), the second the process at once.
  Shell shell(rt);
  TerminationSignals signals([&rt, &shell](int count, int sig) {
    if (count >= 2) {
      std::fprintf(stderr, "orva: second termination signal; quitting at once\n");
      end_process_now(0, sig);
    }
    rt.platform->end_message_boxes();
    rt.platform->post_to_main([&shell, sig] { shell.terminate(sig); });
  });

  if (!load_program_image(rt)) return 1;
  ShellEvents events(rt);
  events.translation().set_runtime_keys(options.keys);
  events.translation().set_controller(options.controller);
  shell.set_input(&events.translation());
  events.on_unanswered_close([&shell] { shell.close_unanswered(); });
  rt.platform->set_event_sink(&events);
  rt.platform->create_window(rt.files.folders.display_name);
  VmThread vm_thread(rt.vm, host);
  VmThreadRunner vm_runner(rt.vm, vm_thread);
  rt.shell.startup_stage.store(1);
  rt.vm.queue.wake();

  rt.host_services.clock.is_virtual.store(options.virtual_clock);
  rt.timers.tick_running.store(true);
  start_audio(rt, options.audio);
  if (font_file_load(rt) == FontFileStatus::Missing) {
    report_startup_failure(
        rt.platform, FONT_FILE_MISSING_MESSAGE,
        rt.files.folders.resource_folder + std::string(FONT_FILE_NAME) + ": " + std::strerror(ENOENT));
    rt.platform->set_event_sink(nullptr);
    vm_runner.end(1);
    shutdown_sweep(rt);
    return 1;
  }
  reset_screen(rt, 0, 0);
  rt.shell.startup_stage.store(2);
  rt.vm.queue.wake();
  restore_window_place(*rt.platform, options.window_places, rt.files.folders.display_name);
  rt.platform->show_window();
  if (options.full_screen) {
    rt.shell.full_screen_held.store(true);
    rt.platform->toggle_full_screen();
  }
  rt.shell.launched.store(true);
  rt.graphics.launched.store(true);
  rt.vm.queue.post(EV_INIT, 0, 0, 0);
  rt.vm.queue.post(EV_START, 0, 0, 0);

  // A recorded run: the recorder sits between the platform and the shell.
  const uint64_t start_ns = script_clock_ns();
  std::unique_ptr<InputRecorder> recorder;
  if (options.record) {
    recorder = std::make_unique<InputRecorder>(
        options.record,
        [start_ns, &clock = rt.host_services.clock] {
          // Under the virtual clock the input comes from a script, at its time.
          if (clock.is_virtual.load()) return static_cast<uint32_t>(clock.virtual_ms.load());
          return static_cast<uint32_t>((script_clock_ns() - start_ns) / 1000000);
        },
        *rt.platform, events, shell, options.record_path);
    rt.platform->set_event_sink(recorder.get());
  }
  PlatformEventSink& sink = recorder ? static_cast<PlatformEventSink&>(*recorder) : events;
  MainLoopClient& client = recorder ? static_cast<MainLoopClient&>(*recorder) : shell;
  // A scripted run: the player rides on the shell's tick. A virtual-clock
  // run always has one, as the player's main loop drives that clock.
  std::unique_ptr<ScriptedMainLoop> scripted;
  if (options.script || options.virtual_clock) {
    scripted =
        std::make_unique<ScriptedMainLoop>(rt, client, sink, options.script ? *options.script : Script{}, start_ns);
  }
  const int status = scripted ? rt.platform->run_main_loop(*scripted) : rt.platform->run_main_loop(client);
  if (recorder) recorder->close();
  keep_window_place(*rt.platform, options.window_places, rt.files.folders.display_name);
  // A forced end leaves the VM thread running: nothing may be freed under it.
  if (shell.forced()) end_process_now(status, rt.shell.termination_signal.load());
  rt.platform->set_event_sink(nullptr);
  vm_runner.end(status);
  shutdown_sweep(rt);
  std::fflush(nullptr);
  return status;
}

}  // namespace orva
