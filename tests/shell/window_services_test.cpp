// The window and cursor services through their service rows, against the
// headless platform's simulated window.
#include "shell/window_services.h"

#include <gtest/gtest.h>

#include <string>

#include "dispatch/service_numbers.h"
#include "shell/owned_runtime.h"
#include "shell/shell_events.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell_fixture.h"

namespace orva::test {
namespace {

// VM memory address that the tests write their strings to and then hand to the services in D[3C].
constexpr uint32_t TEXT = 0x1000;

class WindowServicesTest : public ShellFixture {
 protected:
  // The 22-point decoration height makes the outer frame differ from the client area. The launched
  // flag has to be set because, before launch, a frame request is only normalised and stored and
  // never reaches the window.
  WindowServicesTest() {
    platform().create_window("Game");
    platform().window().decorations = {0, 22};
    runtime().shell.launched.store(true);
  }
  HeadlessWindow& window() { return platform().window(); }
  // Runs the pending platform steps before returning, so a test can read window().title straight
  // away.
  void title(const std::string& text) {
    put_vm_text(TEXT, text);
    regs().set_b(0xEF, 0);
    regs().set_d(0x3C, TEXT);
    call(SVC_SET_WINDOW_TITLE);
    platform().run_pending_steps();
  }
  // Fills the request registers from D[3C] down to D[28]. Negative values keep their bit pattern,
  // so a width of -800 arrives as 0xFFFFFCE0.
  void frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t fs = 0, int32_t d28 = 0) {
    regs().set_d(0x3C, static_cast<uint32_t>(x));
    regs().set_d(0x38, static_cast<uint32_t>(y));
    regs().set_d(0x34, static_cast<uint32_t>(w));
    regs().set_d(0x30, static_cast<uint32_t>(h));
    regs().set_d(0x2C, static_cast<uint32_t>(fs));
    regs().set_d(0x28, static_cast<uint32_t>(d28));
    call(SVC_SET_WINDOW_FRAME);
  }
  // Reads back the registers that frame() fills, except D[28]. A set call made right after it
  // therefore finds the window's current frame already in place.
  FrameRecord read_frame() {
    call(SVC_GET_WINDOW_FRAME);
    return {regs().sd(0x3C), regs().sd(0x38), regs().sd(0x34), regs().sd(0x30), regs().sd(0x2C)};
  }
};

TEST_F(WindowServicesTest, TitlesUpTo511BytesAreShownAsUtf8) {
  title("Caf\xC3\xA9");
  EXPECT_EQ(window().title, "Caf\xC3\xA9");
  title(std::string(511, 'x'));
  EXPECT_EQ(window().title, std::string(511, 'x'));
  // One byte over the limit: the title is replaced by a fixed text, not cut to 511 bytes.
  title(std::string(512, 'x'));
  EXPECT_EQ(window().title, "Title too long");
  // Malformed UTF-8 never reaches the window system.
  title(
      "a\xFF"
      "b\xC3");
  // The stray FF and the C3 that lacks its second byte each become U+FFFD, which is EF BF BD. The
  // literals are split before the b because b is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(window().title,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_FALSE(runtime().window.title_change_busy.load());
}

TEST_F(WindowServicesTest, OnlyTheNewestOfTwoQuickTitlesIsShown) {
  put_vm_text(TEXT, "first");
  regs().set_b(0xEF, 0);
  regs().set_d(0x3C, TEXT);
  call(SVC_SET_WINDOW_TITLE);
  // No pending steps run between the two calls, so the first title has not been shown when its
  // text in VM memory is overwritten.
  put_vm_text(TEXT, "second");
  call(SVC_SET_WINDOW_TITLE);
  platform().run_pending_steps();
  EXPECT_EQ(window().title, "second");
}

TEST_F(WindowServicesTest, CursorShapeTwoIsTheHand) {
  // 0x0102 has 2 in its low byte but still gives the arrow, so the whole 16-bit value must be
  // compared.
  for (const auto& [shape, cursor] : {std::pair{2, CursorShape::PointingHand}, std::pair{1, CursorShape::Arrow},
                                      std::pair{3, CursorShape::Arrow}, std::pair{0x0102, CursorShape::Arrow}}) {
    // D[8C] overlaps W[8E], so it is cleared before the shape is written. The other order would
    // wipe the shape.
    regs().set_d(0x8C, 0);
    regs().set_w(0x8E, static_cast<uint16_t>(shape));
    call(SVC_SET_CURSOR_SHAPE);
    platform().run_pending_steps();
    EXPECT_EQ(window().cursor, cursor) << shape;
  }
}

// The frame applied and the client size reported after it (the window's
// title bar is 22 high; the display 1920 x 1080).
TEST_F(WindowServicesTest, RequestedFramesAreNormalised) {
  measure_displays(runtime());
  struct Case {
    WindowFrame requested;
    WindowFrame applied;
    uint16_t client_width, client_height;
  };
  const Case cases[] = {
      {{100, 200, 599, 500}, {30, 20, 600, 400}, 600, 378},
      {{100, 200, 800, 399}, {30, 20, 600, 400}, 600, 378},
      {{100, 200, 600, 400}, {100, 200, 600, 400}, 600, 378},
      {{-5, -6, 1200, 900}, {-5, -6, 1200, 900}, 1200, 878},
      // Compared unsigned, these are huge sizes, fitted to the display.
      {{100, 200, -800, 700}, {100, 200, 1920, 700}, 1920, 678},
      {{100, 200, static_cast<int32_t>(0xFFFFFFFF), 700}, {100, 200, 1920, 700}, 1920, 678},
      {{100, 200, 800, static_cast<int32_t>(0xFFFFFFFF)}, {100, 200, 800, 1080}, 800, 1058},
      {{1, 2, 0, 500}, {30, 20, 600, 400}, 600, 378},  // nothing saved yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requested.width << " x " << c.requested.height);
    runtime().window.saved_frame = {};
    frame(c.requested.x, c.requested.y, c.requested.width, c.requested.height);
    EXPECT_EQ(window().frame, c.applied);
    call(SVC_GET_CLIENT_SIZE);
    EXPECT_EQ(regs().w(0x8E), c.client_width);
    EXPECT_EQ(regs().w(0x8C), c.client_height);
  }
}

TEST_F(WindowServicesTest, AZeroSizeRestoresTheLastFrameRead) {
  window().frame = {70, 80, 900, 700};
  EXPECT_EQ(read_frame(), (FrameRecord{70, 80, 900, 700, 0}));
  // A frame read with a zero size is returned but not saved.
  window().frame = {1, 2, 0, 0};
  EXPECT_EQ(read_frame(), (FrameRecord{1, 2, 0, 0, 0}));
  // The requested origin 5, 5 is dropped along with the zero size, and all four values come from
  // the saved frame.
  frame(5, 5, 0, 0);
  EXPECT_EQ(window().frame, (WindowFrame{70, 80, 900, 700}));
}

TEST_F(WindowServicesTest, FrameServicesBeforeLaunchOnlyNormalise) {
  runtime().shell.launched.store(false);
  window().frame = {70, 80, 900, 700};
  // A leftover value in D[3C] shows that the read writes zeros before launch and does not just
  // leave the registers alone.
  regs().set_d(0x3C, 9);
  EXPECT_EQ(read_frame(), FrameRecord{});
  frame(1, 2, 100, 100);
  EXPECT_EQ(window().frame, (WindowFrame{70, 80, 900, 700}));
  EXPECT_EQ(runtime().window.request, (FrameRecord{30, 20, 600, 400, 0}));
}

TEST_F(WindowServicesTest, FullScreenRequests) {
  frame(10, 10, 800, 600, 1);
  platform().run_pending_steps();
  EXPECT_TRUE(window().full_screen);
  // Brings the runtime's own flag in line with the window, so that the next request counts as a
  // repeat.
  runtime().shell.full_screen.store(true);
  // Already full screen: nothing.
  frame(10, 10, 800, 600, 1);
  platform().run_pending_steps();
  EXPECT_TRUE(window().full_screen);
  // A windowed request sets the frame, then leaves full screen.
  frame(40, 50, 800, 600, 0);
  EXPECT_FALSE(window().full_screen);
  EXPECT_EQ(window().frame, (WindowFrame{40, 50, 800, 600}));
  EXPECT_FALSE(runtime().shell.frame_change_busy.load());
}

// Full screen asked for on the command line is the player's choice: a
// windowed frame the image asks for meanwhile is kept for when full screen
// ends, and its client size is what the request gives, even while the switch
// into full screen is still under way. Once the player has acted, the same
// request leaves full screen.
TEST_F(WindowServicesTest, FullScreenFromTheCommandLineKeepsAWindowedRequestUntilThePlayerActs) {
  window().full_screen = true;
  runtime().shell.full_screen_held.store(true);
  for (const bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "in full screen" : "switching");
    runtime().shell.full_screen.store(switched);
    frame(40, 50, 800, 600, 0);
    EXPECT_TRUE(window().full_screen);
    EXPECT_EQ(window().frame, (WindowFrame{40, 50, 800, 600}));
    call(SVC_GET_CLIENT_SIZE);
    EXPECT_EQ(regs().w(0x8E), 800);
    EXPECT_EQ(regs().w(0x8C), 578);
  }
  ShellEvents events(runtime());
  InputEvent key;
  key.kind = InputKind::KeyDown;
  events.input(key);
  EXPECT_FALSE(runtime().shell.full_screen_held.load());
  frame(40, 50, 700, 500, 0);
  EXPECT_FALSE(window().full_screen);
  EXPECT_EQ(window().frame, (WindowFrame{40, 50, 700, 500}));
}

TEST_F(WindowServicesTest, AFrameImageAsksForFullScreenAlone) {
  set_image_version(2, 2);
  window().frame = {70, 80, 900, 700};
  read_frame();
  // The earlier read left the window's own frame in the registers, so D[28] is the one thing that
  // asks for a change.
  regs().set_d(0x28, 1);
  call(SVC_SET_WINDOW_FRAME);
  EXPECT_TRUE(window().full_screen);
  EXPECT_EQ(window().frame, (WindowFrame{70, 80, 900, 700}));
  // Older images take the frame from the registers.
  set_image_version(2, 1);
  runtime().shell.full_screen.store(true);
  // D[28] is 1 again, but for version 2.1 it has no effect: the zero in D[2C] leaves full screen
  // and the frame is applied.
  frame(40, 50, 800, 600, 0, 1);
  EXPECT_FALSE(window().full_screen);
  EXPECT_EQ(window().frame, (WindowFrame{40, 50, 800, 600}));
}

// A frame that keeps its origin is no move: the window reports only the
// change of its size.
TEST_F(WindowServicesTest, AFrameInPlaceIsNoMove) {
  struct Notices : PlatformEventSink {
    RuntimeCommand input(const InputEvent&) override { return RuntimeCommand::None; }
    void window(WindowNotice n) override { seen.push_back(n); }
    std::vector<WindowNotice> seen;
  } notices;
  platform().set_event_sink(&notices);
  window().frame = {40, 50, 800, 622};
  struct Case {
    WindowFrame frame;
    std::vector<WindowNotice> expected;
  };
  const std::vector<WindowNotice> resized = {WindowNotice::FrameChanged, WindowNotice::Resized};
  // The cases build on each other, each starting from the frame the one before it left, so their
  // order matters. The last repeats its predecessor's frame and expects no notice.
  const Case cases[] = {
      {{40, 50, 900, 700}, resized},
      {{41, 50, 900, 700}, {WindowNotice::Moved}},
      {{41, 60, 600, 400}, {WindowNotice::FrameChanged, WindowNotice::Resized, WindowNotice::Moved}},
      {{41, 60, 600, 400}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.width);
    notices.seen.clear();
    platform().set_window_frame(c.frame);
    EXPECT_EQ(notices.seen, c.expected);
  }
  // The sink is a local object, so the platform must let go of it before the test returns.
  platform().set_event_sink(nullptr);
}

TEST_F(WindowServicesTest, ClientSizeIsTheRequestedFrameLessTheDecorations) {
  // The client area is 622 - 22 = 600 high, and the width stays 800 because the decorations add
  // none.
  frame(40, 50, 800, 622);
  call(SVC_GET_CLIENT_SIZE);
  EXPECT_EQ(regs().w(0x8E), 800);
  EXPECT_EQ(regs().w(0x8C), 600);
}

TEST_F(WindowServicesTest, DisplayInfoAndMessages) {
  runtime().shell.largest_display_width.store(1920);
  runtime().shell.largest_display_height.store(1080);
  runtime().shell.size_class.store(4);
  call(SVC_GET_DISPLAY_INFO);
  EXPECT_EQ(regs().w(0x8E), 1920);
  EXPECT_EQ(regs().w(0x8C), 1080);
  EXPECT_EQ(regs().w(0x8A), 4);

  // The message box is answered at once on the headless platform.
  put_vm_text(TEXT, "Hello");
  regs().set_d(0x3C, TEXT);
  // The headless platform writes the message to stderr, so capturing has to begin before the call.
  testing::internal::CaptureStderr();
  call(SVC_SHOW_MESSAGE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Hello"), std::string::npos);
  EXPECT_FALSE(runtime().shell.message_box_open.load());
}

TEST_F(WindowServicesTest, TheCollapsedWindowGuard) {
  runtime().shell.started.store(true);
  window().frame = {5, 5, 9, 300};
  collapsed_window_guard(runtime());
  EXPECT_EQ(window().frame, (WindowFrame{30, 20, 600, 400}));
  // Width 9 counts as collapsed and width 10 does not. The height of 300 is left alone although a
  // requested frame that low would be replaced.
  window().frame = {5, 5, 10, 300};
  collapsed_window_guard(runtime());
  EXPECT_EQ(window().frame, (WindowFrame{5, 5, 10, 300}));
}

}  // namespace
}  // namespace orva::test
