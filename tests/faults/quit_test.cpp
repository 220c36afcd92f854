// Leaving the runtime when the image does not cooperate. The main loop of
// the headless platform runs the Shell on the test's thread; a VM thread
// runs the image as start-up starts it.
//   - An image that never answers the quit request (its EV_CLOSE_REQUEST
//     never halts): the second quit request ends the main loop.
//   - A message box open when the quit request arrives: the box is
//     answered, the image's run goes on, the close request and EV_QUIT run,
//     and the loop ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "graphics/bitmap.h"
#include "platform/window/headless/headless_platform.h"
#include "shell/owned_runtime.h"
#include "shell/runtime_host.h"
#include "shell/service_registry.h"
#include "shell/startup.h"
#include "shell/window_services.h"
#include "support/assembled_program.h"
#include "vm/event_codes.h"
#include "vm/vm_thread.h"

namespace orva {
namespace {

// Every event the tests do not name halts at once with result 0.
constexpr const char* IMAGE_HEAD = R"(
.version 5, 0
.zero_area 0x1000
.stack_area 0x1000
.entry EV_ACTIVATE, done
.entry EV_SCREEN_RESET, done
.entry EV_CHAR_KEY_DOWN, done
.entry EV_CHAR_KEY_UP, done
.entry EV_INIT, done
.entry EV_MINIMIZE, done
.entry EV_WINDOW_MOVED, done
.entry EV_CLIENT_SIZE, done
.entry EV_MOUSE_MOVE, done
.entry EV_KEY_DOWN, done
.entry EV_KEY_UP, done
.entry EV_CHAR, done
.entry EV_FAST_TICK, done
.entry EV_SLOW_TICK, done
.entry EV_MUSIC_END, done
done:
    li.w r8e, 0
    halt
)";

// The headless platform with a message box that stays open while `during_box`
// runs (on the main thread, as the platform's modal loop would run it).
class ModalBoxPlatform final : public Platform {
 public:
  ModalBoxPlatform() : inner_(640, 480) {}
  std::function<void()> during_box;
  std::vector<std::string> shown;

  bool is_main_thread() const override { return inner_.is_main_thread(); }
  void post_to_main(std::function<void()> step) override { inner_.post_to_main(std::move(step)); }
  void show_message_box(const std::string& text) override {
    shown.push_back(text);
    if (during_box) during_box();
  }
  void end_message_boxes() override {}
  std::vector<DisplayBounds> displays() const override { return inner_.displays(); }
  void create_window(const std::string& title) override { inner_.create_window(title); }
  void show_window() override { inner_.show_window(); }
  void invalidate(const PixelRect& rect) override { inner_.invalidate(rect); }
  void present_pixels(const ScreenPixels& s, const PixelRect& r) override { inner_.present_pixels(s, r); }
  int run_main_loop(MainLoopClient& client) override { return inner_.run_main_loop(client); }
  void stop(int status) override { inner_.stop(status); }
  void set_event_sink(PlatformEventSink* sink) override { inner_.set_event_sink(sink); }
  bool has_window() const override { return inner_.has_window(); }
  ViewSize view_size() const override { return inner_.view_size(); }
  bool window_full_screen() const override { return inner_.window_full_screen(); }
  ViewSize main_screen_size() const override { return inner_.main_screen_size(); }
  WindowFrame window_frame() const override { return inner_.window_frame(); }
  ViewSize decorations() const override { return inner_.decorations(); }
  void set_window_frame(const WindowFrame& f) override { inner_.set_window_frame(f); }
  void toggle_full_screen() override { inner_.toggle_full_screen(); }
  void set_title(const std::string& t) override { inner_.set_title(t); }
  void set_cursor(CursorShape c) override { inner_.set_cursor(c); }

 private:
  HeadlessPlatform inner_;
};

// A started runtime: the image loaded, the screen made, the VM thread
// running. The VM thread may never return (that is the point of one test),
// so the runtime and its hosts are never destroyed, as in the real process,
// whose forced end leaves the VM thread running.
struct StartedRuntime {
  Runtime* rt;
  test::AssembledProgram program;

  uint32_t word(const std::string& label) { return rt->machine.memory.load<uint32_t>(program.at(label)); }
};

StartedRuntime start_runtime(Platform& platform, const std::string& source) {
  // Never destroyed, not even at exit, where a VM thread may still run.
  static auto* runtimes = new std::vector<Runtime*>;
  runtimes->push_back(new OwnedRuntime);
  Runtime* rt = runtimes->back();
  rt->platform = &platform;
  build_service_table(rt->services);
  rt->services.add(window_service_rows());
  StartedRuntime started{rt, test::load_program(rt->machine, std::string(IMAGE_HEAD) + source)};
  auto* host = new RuntimeHost(*rt);
  host->set_debug_log(nullptr);
  rt->machine.host = host;
  // Kept with the runtimes: a VM thread that ends after EV_QUIT no longer
  // holds it.
  static auto* threads = new std::vector<VmThread*>;
  threads->push_back(new VmThread(rt->vm, *host));
  std::thread([thread = threads->back()] { thread->run(); }).detach();
  platform.create_window("Test");
  rt->shell.startup_stage.store(1);
  reset_screen(*rt, 0, 0);
  rt->shell.startup_stage.store(2);
  rt->vm.queue.wake();
  rt->shell.launched.store(true);
  rt->graphics.launched.store(true);
  rt->vm.queue.post(EV_INIT, 0, 0, 0);
  rt->vm.queue.post(EV_START, 0, 0, 0);
  return started;
}

// The VM thread may still reach the platform after the main loop has ended
// (a flush waiting for its paint), so platforms too are never destroyed.
template <typename P>
P& lasting_platform() {
  static auto* platforms = new std::vector<Platform*>;
  if constexpr (std::is_same_v<P, HeadlessPlatform>) {
    platforms->push_back(new HeadlessPlatform(640, 480));
  } else {
    platforms->push_back(new P());
  }
  return static_cast<P&>(*platforms->back());
}

// Posts `step` to the main thread once `ready` holds (looked at every
// millisecond, for at most ten seconds), from a helper thread: a fixed delay
// is not enough on a busy machine.
void post_when(Platform& platform, std::function<bool()> ready, std::function<void()> step) {
  std::thread([&platform, ready = std::move(ready), step = std::move(step)] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    platform.post_to_main(step);
  }).detach();
}

TEST(QuitFaults, AnImageThatNeverAnswersEndsOnTheSecondQuitRequest) {
  auto& platform = lasting_platform<HeadlessPlatform>();
  StartedRuntime s = start_runtime(platform, R"(
.entry EV_START, done
.entry EV_CLOSE_REQUEST, spin
.entry EV_QUIT, done
spin:
    br spin
)");
  Shell shell(*s.rt);
  platform.post_to_main([&shell] { shell.quit_request(); });
  // The second request comes while the VM thread is stuck inside EV_CLOSE_REQUEST.
  VmThreadState& vm = s.rt->vm;
  post_when(
      platform, [&vm] { return vm.current_code.load() == EV_CLOSE_REQUEST; }, [&shell] { shell.quit_request(); });
  EXPECT_EQ(platform.run_main_loop(shell), 0);
  EXPECT_TRUE(shell.forced()) << "the process must end without freeing anything under the VM thread";
  // (A run taken just before the request may have stored its result; what
  // counts is that the close request, the latest replacement, has none.)
  EXPECT_FALSE(s.rt->vm.answered(s.rt->vm.generation.load())) << "the image never answered";
  EXPECT_EQ(s.rt->vm.current_code.load(), EV_CLOSE_REQUEST);
}

constexpr const char* MESSAGE_IMAGE = R"(
.entry EV_START, on_start
.entry EV_CLOSE_REQUEST, on_close
.entry EV_QUIT, on_quit
on_start:
    li.d r3c, text
    svc SVC_SHOW_MESSAGE
    li.d r40, 1
    st.d r40, [after_box]
    li.w r8e, 0
    halt
on_close:
    li.d r40, 1
    st.d r40, [closed]
    li.w r8e, 1
    halt
on_quit:
    li.d r40, 1
    st.d r40, [quitted]
    li.w r8e, 0
    halt
after_box: .dword 0
closed:    .dword 0
quitted:   .dword 0
text:      .asciz "Saved."
)";

TEST(QuitFaults, AQuitRequestWhileAMessageBoxIsOpenEndsAfterTheBoxAndTheQuitEvent) {
  auto& platform = lasting_platform<ModalBoxPlatform>();
  StartedRuntime s = start_runtime(platform, MESSAGE_IMAGE);
  Shell shell(*s.rt);
  platform.during_box = [&shell] { shell.quit_request(); };
  EXPECT_EQ(platform.run_main_loop(shell), 0);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0], "Saved.");
  EXPECT_EQ(s.word("after_box"), 1u) << "the run that showed the box went on";
  EXPECT_EQ(s.word("closed"), 1u) << "the close request reached the image";
  EXPECT_EQ(s.word("quitted"), 1u) << "EV_QUIT ran before the loop ended";
}

TEST(QuitFaults, ASecondQuitRequestWhileAMessageBoxIsOpenEndsAtOnce) {
  auto& platform = lasting_platform<ModalBoxPlatform>();
  StartedRuntime s = start_runtime(platform, MESSAGE_IMAGE);
  Shell shell(*s.rt);
  platform.during_box = [&shell] {
    shell.quit_request();
    shell.quit_request();
  };
  EXPECT_EQ(platform.run_main_loop(shell), 0);
  EXPECT_EQ(platform.shown.size(), 1u);
}

}  // namespace
}  // namespace orva
