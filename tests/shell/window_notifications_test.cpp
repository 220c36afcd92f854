// The window notifications, on the headless platform's simulated window: the
// sizes they leave for the VM thread, the events they post, and the close
// button.
#include "shell/window_notifications.h"

#include <gtest/gtest.h>

#include "graphics/bitmap.h"
#include "runtime/runtime.h"
#include "shell/owned_runtime.h"
#include "shell/runtime_host.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

class WindowNotificationsTest : public ShellFixture {
 protected:
  WindowNotificationsTest() {
    platform().create_window("Game");
    reset_screen(runtime(), 0, 0);
    runtime().shell.startup_stage.store(2);
    runtime().shell.launched.store(true);
    take_events();
  }
  Bitmap& screen() { return runtime().graphics.bitmaps.slots[SCREEN_BITMAP]; }
  void notice(WindowNotice n) { handle_window_notice(runtime(), n); }
  void resize_view(int w, int h) {
    HeadlessWindow& win = platform().window();
    win.frame.width = w + win.decorations.width;
    win.frame.height = h + win.decorations.height;
  }
};

TEST_F(WindowNotificationsTest, AFrameChangeSetsTheLogicalSizeOnTheVmThreadAndReportsIt) {
  runtime().shell.started.store(true);
  resize_view(800, 500);
  notice(WindowNotice::FrameChanged);
  // Nothing changes in the screen until the VM thread applies it.
  EXPECT_EQ(screen().logical_width, 1920);
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
  apply_screen_changes(runtime());
  EXPECT_EQ(screen().logical_width, 800);
  EXPECT_EQ(screen().logical_height, 500);
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_CLIENT_SIZE, 800, 500, 0}}));
  EXPECT_EQ(runtime().shell.client_width.load(), 800);
  // The same size again is not reported again.
  notice(WindowNotice::FrameChanged);
  apply_screen_changes(runtime());
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
}

TEST_F(WindowNotificationsTest, AnOddOrientationExchangesTheSize) {
  runtime().shell.started.store(true);
  screen().orientation = 1;
  resize_view(800, 500);
  notice(WindowNotice::FrameChanged);
  apply_screen_changes(runtime());
  EXPECT_EQ(screen().logical_width, 500);
  EXPECT_EQ(screen().logical_height, 800);
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_CLIENT_SIZE, 500, 800, 0}}));
}

TEST_F(WindowNotificationsTest, AViewLargerThanTheScreenRecreatesIt) {
  runtime().shell.started.store(true);
  resize_view(2000, 700);
  notice(WindowNotice::FrameChanged);
  apply_screen_changes(runtime());
  EXPECT_EQ(screen().logical_width, 2000);
  EXPECT_EQ(screen().physical_width, 1920);  // still the largest display
  // The screen was re-created: the image is told, then gets the size.
  const auto events = take_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, EV_SCREEN_RESET);
  EXPECT_EQ(events[1], (EventEntry{EV_CLIENT_SIZE, 2000, 700, 0}));
}

TEST_F(WindowNotificationsTest, SizeChangesAreQuietBeforeStartAndWhileBusy) {
  resize_view(800, 500);
  notice(WindowNotice::FrameChanged);
  notice(WindowNotice::Resized);
  notice(WindowNotice::Moved);
  apply_screen_changes(runtime());
  EXPECT_EQ(screen().logical_width, 800);
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});

  runtime().shell.started.store(true);
  runtime().shell.frame_change_busy.store(true);
  resize_view(700, 450);
  notice(WindowNotice::FrameChanged);
  notice(WindowNotice::Resized);
  apply_screen_changes(runtime());
  EXPECT_EQ(screen().logical_width, 700);
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
}

TEST_F(WindowNotificationsTest, ResizeReportsUnlessLive) {
  runtime().shell.started.store(true);
  platform().window().decorations = {0, 22};
  runtime().shell.requested_width.store(900);
  runtime().shell.requested_height.store(622);
  resize_view(800, 500);
  notice(WindowNotice::LiveResizeStarted);
  notice(WindowNotice::Resized);
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
  EXPECT_EQ(runtime().shell.client_width.load(), 800);
  notice(WindowNotice::LiveResizeEnded);
  notice(WindowNotice::Resized);
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_CLIENT_SIZE, 800, 500, 0}}));
  // The report becomes what the requested frame gives.
  EXPECT_EQ(runtime().shell.client_width.load(), 900);
  EXPECT_EQ(runtime().shell.client_height.load(), 600);
}

// A resize by the user comes as a frame change (which tells the new size)
// and a resize (which does not tell it again); the client size reported is
// then recomputed from the frame the image asked for, minus the current
// decorations, windowed, or the view minus them in full screen.
TEST_F(WindowNotificationsTest, AUserResizeTellsTheSizeOnceAndRecomputesTheReport) {
  runtime().shell.started.store(true);
  runtime().shell.requested_width.store(800);
  runtime().shell.requested_height.store(500);
  struct Case {
    const char* what;
    ViewSize decorations;
    bool full_screen;
    ViewSize view;    // the view after the resize (the display's in full screen)
    ViewSize report;  // get_client_size afterwards
  };
  const Case cases[] = {
      {"windowed", {0, 0}, false, {900, 700}, {800, 500}},
      {"windowed with a title bar", {0, 22}, false, {901, 700}, {800, 478}},
      {"full screen", {0, 0}, true, {1920, 1080}, {1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform().window().decorations = c.decorations;
    runtime().shell.full_screen.store(c.full_screen);
    platform().window().full_screen = c.full_screen;
    resize_view(c.view.width, c.view.height);
    notice(WindowNotice::FrameChanged);
    notice(WindowNotice::Resized);
    apply_screen_changes(runtime());
    EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_CLIENT_SIZE, c.view.width, c.view.height, 0}}));
    EXPECT_EQ(runtime().shell.client_width.load(), c.report.width);
    EXPECT_EQ(runtime().shell.client_height.load(), c.report.height);
  }
}

TEST_F(WindowNotificationsTest, MoveMinimizeAndFullScreenPostTheirEvents) {
  runtime().shell.started.store(true);
  notice(WindowNotice::Moved);
  notice(WindowNotice::Minimized);
  EXPECT_TRUE(runtime().shell.minimized.load());
  notice(WindowNotice::Restored);
  EXPECT_FALSE(runtime().shell.minimized.load());
  platform().window().full_screen = true;
  notice(WindowNotice::EnteredFullScreen);
  EXPECT_TRUE(runtime().shell.full_screen.load());
  platform().window().full_screen = false;
  resize_view(640, 480);
  notice(WindowNotice::ExitedFullScreen);
  EXPECT_FALSE(runtime().shell.full_screen.load());
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_WINDOW_MOVED, 0, 0, 0},
                                                    {EV_MINIMIZE, 1, 0, 0},
                                                    {EV_MINIMIZE, 0, 0, 0},
                                                    {EV_CLIENT_SIZE, 1920, 1080, 2},
                                                    {EV_CLIENT_SIZE, 640, 480, 3}}));
}

TEST_F(WindowNotificationsTest, LeavingFullScreenCollapsedRestoresAnInsetFrame) {
  resize_view(10, 300);
  notice(WindowNotice::ExitedFullScreen);
  // 15 % of the largest display's height on every side.
  EXPECT_EQ(platform().window().frame, (WindowFrame{162, 162, 1920 - 324, 1080 - 324}));
  EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_CLIENT_SIZE, 1596, 756, 3}}));
}

TEST_F(WindowNotificationsTest, TheCloseButtonOnlyRaisesTheRequest) {
  notice(WindowNotice::CloseButton);
  EXPECT_TRUE(runtime().shell.close_requested.load());
  EXPECT_TRUE(platform().has_window());
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
}

TEST_F(WindowNotificationsTest, NothingHappensWhileTheTitleChanges) {
  runtime().shell.started.store(true);
  runtime().window.title_change_busy.store(true);
  resize_view(800, 500);
  notice(WindowNotice::FrameChanged);
  apply_screen_changes(runtime());
  EXPECT_EQ(screen().logical_width, 1920);
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
}

// A desktop reports one change of the window as a frame change and a
// resize: the image is told once, also when the frame change is applied
// after the resize has run.
TEST_F(WindowNotificationsTest, OneChangeOfTheWindowIsToldOnce) {
  runtime().shell.started.store(true);
  for (const auto& [w, h] : {std::pair{800, 500}, std::pair{640, 480}}) {
    SCOPED_TRACE(w);
    resize_view(w, h);
    notice(WindowNotice::FrameChanged);
    notice(WindowNotice::Resized);
    apply_screen_changes(runtime());
    EXPECT_EQ(take_events(), (std::vector<EventEntry>{{EV_CLIENT_SIZE, w, h, 0}}));
  }
  // A resize notice with no change of size tells nothing.
  notice(WindowNotice::Resized);
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
}

// The size told at start-up is the window's client area as it is then (here
// the requested 800 x 622 frame less a 22-point title bar), and a frame
// change to that same size is not told again.
TEST_F(WindowNotificationsTest, TheStartSizeIsTheClientAreaTheWindowHas) {
  platform().window().decorations = {0, 22};
  platform().window().frame = {40, 50, 800, 622};
  runtime().shell.requested_width.store(800);
  runtime().shell.requested_height.store(622);
  RuntimeHost host(runtime());
  host.start_handled();
  EXPECT_TRUE(runtime().shell.started.load());
  EXPECT_TRUE(runtime().shell.size_pending.load());
  EXPECT_EQ(screen().logical_width, 800);
  EXPECT_EQ(screen().logical_height, 600);
  EXPECT_EQ(runtime().shell.client_width.load(), 800);
  EXPECT_EQ(runtime().shell.client_height.load(), 600);
  notice(WindowNotice::FrameChanged);
  notice(WindowNotice::Resized);
  apply_screen_changes(runtime());
  EXPECT_EQ(take_events(), std::vector<EventEntry>{});
}

}  // namespace
}  // namespace orva::test
