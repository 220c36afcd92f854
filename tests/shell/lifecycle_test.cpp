// The orva program from start to end, headless: the start-up order, the
// failures that end it early, the Quit command answered both ways, and
// termination by signal, which never asks the image.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "orva_process.h"
#include "test_games.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{10000};

std::vector<std::string> headless() { return {"--headless", "--screen", "1280x1024"}; }

// The headless arguments with a script of `steps` (written into the folder).
std::vector<std::string> scripted(const GameFolder& game, const std::string& steps) {
  const std::string path = game.file("script.txt");
  std::ofstream(path) << steps;
  std::vector<std::string> args = headless();
  args.insert(args.end(), {"--script", path});
  return args;
}

// What a run must never print, however it ended.
void expect_no_sanitizer_report(const std::string& err) {
  EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  EXPECT_EQ(err.find("ThreadSanitizer"), std::string::npos) << err;
}

// The lines of standard error that are not message box texts.
std::vector<std::string> own_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("orva: message: ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

TEST(Lifecycle, InitAndStartComeFirstThenTheRequestedSize) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("event EV_CLIENT_SIZE", LONG)) << orva.stderr_text();
  const auto lines = event_lines(orva.trace_text());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "EV_INIT 0 0 0 -> 0");
  EXPECT_EQ(lines[1], "EV_START 0 0 0 -> 0");
  for (const std::string& l : lines) {
    if (l.rfind("EV_CLIENT_SIZE", 0) == 0) {
      EXPECT_EQ(l, "EV_CLIENT_SIZE 1000 600 0 -> 0");
      break;
    }
  }
  EXPECT_NE(orva.stderr_text().find("game: drawn"), std::string::npos);
}

// The trace shows a run as it starts, so a run that never ends is its last
// line; an ended run gives its duration and the time since the start.
TEST(Lifecycle, TheTraceShowsARunThatNeverEnds) {
  GameFolder game(".default_entry idle\n.entry EV_START, spin\nidle: li.w r8e, 0\nhalt\nspin: br spin\n");
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("run EV_START (76) p1=0 p2=0 p3=0 starts at ", LONG)) << orva.stderr_text();
  std::this_thread::sleep_for(milliseconds(200));
  const std::string trace = orva.trace_text();
  EXPECT_EQ(trace.find("event EV_START"), std::string::npos) << trace;
  EXPECT_EQ(trace.rfind("run EV_START (76)"), trace.rfind("\nrun ") + 1)
      << "the last run started is the spinning one:\n"
      << trace;
  const size_t init = trace.find("event EV_INIT (72) p1=0 p2=0 p3=0 -> result 0 after 2 instructions in ");
  ASSERT_NE(init, std::string::npos) << trace;
  EXPECT_NE(trace.find(" ms, at ", init), std::string::npos) << trace;
  EXPECT_LT(trace.find("run EV_INIT (72)"), init);
}

TEST(Lifecycle, TheImagesDebugLinesReachStandardErrorOnlyWhenAskedFor) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  // OrvaProcess asks for them ("--debug-log -"); a later --debug-log wins.
  std::vector<std::string> args = headless();
  args.insert(args.end(), {"--debug-log", game.file("debug.txt")});
  OrvaProcess orva(game, args);
  ASSERT_TRUE(orva.wait_for_trace("event EV_CLIENT_SIZE", LONG)) << orva.stderr_text();
  orva.signal(SIGTERM);
  EXPECT_EQ(orva.wait(LONG), 128 + SIGTERM);
  EXPECT_EQ(orva.stderr_text(), "");
  EXPECT_NE(read_text_file(game.file("debug.txt")).find("game: drawn"), std::string::npos);
}

// Every failure before the game runs: status 1, one line of its own on
// standard error that names the file or folder and what is wrong, written
// first, then the message box (as "orva: message: ..." headless) with its
// text and, below it, the same line.
TEST(Lifecycle, StartUpFailuresExitNonzeroWithOneLineNamingThePath) {
  struct Case {
    const char* name;
    std::function<void(const GameFolder&)> damage;
    std::string (*named)(const GameFolder&);
    const char* what;
    const char* box;  // the message box's text
  };
  const Case cases[] = {
      {"no image", [](const GameFolder& g) { std::filesystem::remove(g.game() + "/main.zb"); },
       [](const GameFolder& g) { return g.game() + "/main.zb"; }, "No such file or directory", ".ZB file not found"},
      {"image cut short", [](const GameFolder& g) { std::filesystem::resize_file(g.game() + "/main.zb", 100); },
       [](const GameFolder& g) { return g.game() + "/main.zb"; }, "cut short", "Error reading .ZB file"},
      {"not an image",
       [](const GameFolder& g) { std::ofstream(g.game() + "/main.zb") << "MZ this is no image at all"; },
       [](const GameFolder& g) { return g.game() + "/main.zb"; }, "not a program image", "Not a .ZB file"},
      {"no fonts file", [](const GameFolder& g) { std::filesystem::remove(g.game() + "/fonts"); },
       [](const GameFolder& g) { return g.game() + "/fonts"; }, "No such file or directory", "FONTS file missing"},
      {"no game folder", [](const GameFolder& g) { std::filesystem::remove_all(g.game()); },
       [](const GameFolder& g) { return g.game(); }, "No such file or directory", ".ZB file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game(test_game_source(CloseAnswer::Allow));
    c.damage(game);
    OrvaProcess orva(game, headless());
    const auto status = orva.wait(LONG);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    const std::string err = orva.stderr_text();
    const auto lines = own_lines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_NE(lines[0].find(c.named(game)), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.what), std::string::npos) << lines[0];
    // The line first, then the box with the line's text below its own.
    EXPECT_EQ(err.rfind(lines[0], 0), 0u) << err;
    EXPECT_NE(err.find(std::string("orva: message: ") + c.box + "\\n" + lines[0].substr(6) + "\n"), std::string::npos)
        << err;
    EXPECT_EQ(count_events(orva.trace_text(), "EV_INIT"), 0);
  }
}

// The Quit command (as Ctrl+Q) asks the image. The steps come a second after
// start-up, once the image has started.
TEST(Lifecycle, AQuitRequestAnsweredNonzeroEndsTheProcess) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  OrvaProcess orva(game, scripted(game, "1000 quit\n"));
  EXPECT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  const std::string trace = orva.trace_text();
  EXPECT_NE(trace.find("EV_CLOSE_REQUEST (120) p1=0 p2=0 p3=0 -> result 1"), std::string::npos) << trace;
  EXPECT_EQ(count_events(trace, "EV_QUIT"), 1);
  EXPECT_NE(orva.stderr_text().find("game: quit"), std::string::npos);
}

// Quit and the close button alike: the answer is read on the next tick; the
// second request comes long after it, so it is a new request, answered the
// same way, and never ends the game by itself.
TEST(Lifecycle, AQuitRequestAnsweredZeroKeepsItRunning) {
  for (const std::string request : {"quit", "close"}) {
    SCOPED_TRACE(request);
    GameFolder game(test_game_source(CloseAnswer::Refuse));
    OrvaProcess orva(game, scripted(game, "1000 " + request + "\n+500 " + request + "\n"));
    const auto deadline = std::chrono::steady_clock::now() + LONG;
    while (count_events(orva.trace_text(), "EV_CLOSE_REQUEST") < 2) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << orva.trace_text();
      std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_FALSE(orva.wait(milliseconds(300)).has_value()) << orva.stderr_text();
    EXPECT_EQ(count_events(orva.trace_text(), "EV_QUIT"), 0);
  }
}

TEST(Lifecycle, ASecondQuitWhileTheFirstIsUnansweredEndsTheProcess) {
  GameFolder game(test_game_source(CloseAnswer::Hang));
  OrvaProcess orva(game, scripted(game, "1000 quit\n+300 quit\n"));
  EXPECT_EQ(orva.wait(LONG), 0);
  EXPECT_NE(orva.stderr_text().find("no answer to the quit request"), std::string::npos);
  expect_no_sanitizer_report(orva.stderr_text());
}

TEST(Lifecycle, TheImageMayQuitFromItsCloseHandler) {
  GameFolder game(test_game_source(CloseAnswer::QuitItself));
  OrvaProcess orva(game, scripted(game, "1000 quit\n"));
  EXPECT_EQ(orva.wait(LONG), 0);
  const std::string err = orva.stderr_text();
  EXPECT_LT(err.find("game: closing"), err.find("game: quit"));
}

// --fullscreen wins over the frame the game asks for while it starts (kept
// for later); once the player has pressed a key, the game's windowed request
// leaves full screen as usual.
TEST(Lifecycle, FullScreenFromTheCommandLineWinsOverTheGamesStartUpFrame) {
  GameFolder game(R"(
.version 5, 0
.default_entry idle
.entry EV_INIT, on_init
.entry EV_CHAR_KEY_DOWN, on_key
.entry EV_CLOSE_REQUEST, allow
idle:
    li.w r8e, 0
    halt
allow:
    li.w r8e, 1
    halt
on_init:
    li.d r34, 800
    li.d r30, 600
    br windowed
on_key:
    li.d r34, 700
    li.d r30, 500
windowed:
    li.d r3c, 100
    li.d r38, 100
    li.d r2c, 0
    li.d r28, 0
    svc SVC_SET_WINDOW_FRAME
    br idle
)");
  const std::string script = game.file("script.txt");
  std::ofstream(script) << "1000 key r\n+500 quit\n";
  OrvaProcess orva(game, {"--headless", "--fullscreen", "--screen", "1024x768", "--script", script});
  EXPECT_EQ(orva.wait(LONG), 0) << orva.stderr_text();
  // The sizes told, and where the key came.
  std::vector<std::string> told;
  for (const std::string& l : event_lines(orva.trace_text())) {
    if (l.rfind("EV_CLIENT_SIZE", 0) == 0) told.push_back(l.substr(15));
    if (l.rfind("EV_CHAR_KEY_DOWN", 0) == 0) told.push_back("key");
  }
  EXPECT_EQ(told,
            (std::vector<std::string>{"1024 768 2 -> 0", "1024 768 0 -> 0", "key", "700 500 0 -> 0", "700 500 3 -> 0"}))
      << orva.trace_text();
}

// SIGINT, SIGTERM and SIGHUP end the game without asking it; EV_QUIT runs so
// it can save, and then the process ends by the same signal, so that the
// parent (a shell reports 130, 143 and 129) sees it was interrupted.
TEST(Lifecycle, TerminationSignalsEndTheGameWithoutAskingIt) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    GameFolder game(test_game_source(CloseAnswer::Refuse));
    OrvaProcess orva(game, headless());
    ASSERT_TRUE(orva.wait_for_trace("event EV_CLIENT_SIZE", LONG)) << orva.stderr_text();
    orva.signal(sig);
    EXPECT_EQ(orva.wait(LONG), 128 + sig);
    EXPECT_EQ(orva.ended_by_signal(), sig);
    const std::string trace = orva.trace_text();
    EXPECT_EQ(count_events(trace, "EV_CLOSE_REQUEST"), 0) << trace;
    EXPECT_EQ(count_events(trace, "EV_QUIT"), 1) << trace;
    EXPECT_NE(orva.stderr_text().find("game: quit"), std::string::npos);
  }
}

// Ends that cannot wait for the image: it is inside an endless run (filling
// the screen, so a sweep under it would free what it draws into), or its
// EV_QUIT never returns. The process still ends and nothing is freed under
// the running image; a signal's end is that signal's, an EV_QUIT abandoned
// without a signal is a failure (status 1), the user's second Quit is not.
TEST(Lifecycle, EndsThatCannotWaitForTheImage) {
  struct Case {
    const char* name;
    QuitRun quit_run;
    const char* steps;     // script
    const char* wait_for;  // on standard error before the signals
    int signals;
    const char* said;
    int status;  // as the parent sees it
  };
  const Case cases[] = {
      {"a signal during an endless run", QuitRun::Returns, "1000 key l\n", "game: looping", 1,
       "did not finish quitting in time", 128 + SIGTERM},
      {"two signals", QuitRun::Returns, "1000 key l\n", "game: looping", 2, "second termination signal", 128 + SIGTERM},
      {"Quit twice during an endless run", QuitRun::Returns, "1000 key l\n+300 quit\n+300 quit\n", nullptr, 0,
       "no answer to the quit request", 0},
      {"the close button twice during an endless run", QuitRun::Returns, "1000 key l\n+300 close\n+300 close\n",
       nullptr, 0, "no answer to the close button", 0},
      {"the image's own QUIT, then an endless EV_QUIT", QuitRun::Hangs, "1000 key x\n", nullptr, 0,
       "did not finish quitting in time", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game(test_game_source(CloseAnswer::Allow, c.quit_run));
    OrvaProcess orva(game, scripted(game, c.steps));
    if (c.wait_for) {
      ASSERT_TRUE(orva.wait_for_stderr(c.wait_for, LONG)) << orva.stderr_text();
    }
    for (int i = 0; i < c.signals; ++i) {
      if (i > 0) std::this_thread::sleep_for(milliseconds(100));
      orva.signal(SIGTERM);
    }
    EXPECT_EQ(orva.wait(LONG), c.status) << orva.stderr_text();
    EXPECT_EQ(orva.ended_by_signal(), c.status > 128 ? c.status - 128 : 0);
    const std::string err = orva.stderr_text();
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    expect_no_sanitizer_report(err);
  }
}

}  // namespace
}  // namespace orva::test
