// The orva program from start to end, headless: the start-up order, the
// failures that end it early, and the quit request answered both ways.
#include <signal.h>

#include <gtest/gtest.h>

#include <thread>

#include "orva_process.h"
#include "test_games.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds LONG{10000};

std::vector<std::string> headless() { return {"--headless", "--screen", "1280x1024"}; }

TEST(Lifecycle, InitAndStartComeFirstThenTheRequestedSize) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("EV_CLIENT_SIZE", LONG)) << orva.stderr_text();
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

TEST(Lifecycle, AMissingImageEndsWithStatusOne) {
  GameFolder game("", false);
  OrvaProcess orva(game, headless());
  EXPECT_EQ(orva.wait(LONG), 1);
  EXPECT_EQ(count_events(orva.trace_text(), "EV_INIT"), 0);
}

TEST(Lifecycle, AQuitRequestAnsweredNonzeroEndsTheProcess) {
  GameFolder game(test_game_source(CloseAnswer::Allow));
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("EV_START", LONG));
  orva.signal(SIGTERM);
  EXPECT_EQ(orva.wait(LONG), 0);
  const std::string trace = orva.trace_text();
  EXPECT_NE(trace.find("EV_CLOSE_REQUEST (120) p1=0 p2=0 p3=0 -> result 1"), std::string::npos) << trace;
  EXPECT_EQ(count_events(trace, "EV_QUIT"), 1);
  EXPECT_NE(orva.stderr_text().find("game: quit"), std::string::npos);
}

TEST(Lifecycle, AQuitRequestAnsweredZeroKeepsItRunning) {
  GameFolder game(test_game_source(CloseAnswer::Refuse));
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("EV_START", LONG));
  orva.signal(SIGINT);
  ASSERT_TRUE(orva.wait_for_trace("EV_CLOSE_REQUEST", LONG));
  // The main thread reads the answer on its next tick. Two fast ticks run
  // after the request show that a tick came after the answer: a later
  // request is then a new one, answered the same way, not a second Quit.
  const auto deadline = std::chrono::steady_clock::now() + LONG;
  for (;;) {
    const std::string trace = orva.trace_text();
    const size_t answered = trace.find("EV_CLOSE_REQUEST");
    if (count_events(trace.substr(answered), "EV_FAST_TICK") >= 2) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no ticks after the close request";
    std::this_thread::sleep_for(milliseconds(10));
  }
  orva.signal(SIGINT);
  EXPECT_FALSE(orva.wait(milliseconds(500)).has_value());
  const std::string trace = orva.trace_text();
  EXPECT_GE(count_events(trace, "EV_CLOSE_REQUEST"), 1);
  EXPECT_EQ(count_events(trace, "EV_QUIT"), 0);
  EXPECT_TRUE(orva.running());
}

TEST(Lifecycle, ASecondQuitWhileTheFirstIsUnansweredEndsTheProcess) {
  GameFolder game(test_game_source(CloseAnswer::Hang));
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("EV_START", LONG));
  orva.signal(SIGTERM);
  EXPECT_FALSE(orva.wait(milliseconds(300)).has_value());
  orva.signal(SIGTERM);
  EXPECT_EQ(orva.wait(LONG), 0);
  EXPECT_NE(orva.stderr_text().find("no answer to the quit request"), std::string::npos);
}

TEST(Lifecycle, TheImageMayQuitFromItsCloseHandler) {
  GameFolder game(test_game_source(CloseAnswer::QuitItself));
  OrvaProcess orva(game, headless());
  ASSERT_TRUE(orva.wait_for_trace("EV_START", LONG));
  orva.signal(SIGTERM);
  EXPECT_EQ(orva.wait(LONG), 0);
  const std::string err = orva.stderr_text();
  EXPECT_LT(err.find("game: closing"), err.find("game: quit"));
}

}  // namespace
}  // namespace orva::test
