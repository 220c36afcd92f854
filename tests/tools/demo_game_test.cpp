// The demo game's image, run event by event on the machine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/assembled_program.h"
#include "support/recording_host.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

// Plays the demo game's source through its events against a recording host: init, three slow
// ticks, a close request and quit. SetUp assembles the source into a fresh machine, and every
// event then runs on that machine, bounded by BUDGET. The order matters, because the tick counter
// stays in the machine's memory from one run to the next.
constexpr uint64_t BUDGET = 10'000;

class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(std::string(ORVA_SOURCE_DIR) + "/games/demo/main.zbs");
    ASSERT_TRUE(in) << "games/demo/main.zbs is missing";
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    program_ = load_program(m_, source);
    m_.host = &host_;
  }

  ExecResult run(uint16_t event) { return vm_run_event_bounded(m_, event, 0, 0, 0, BUDGET); }

  Machine m_;
  RecordingMachineHost host_;
  AssembledProgram program_;
};

TEST_F(DemoGame, GreetsCountsTicksQuitsAndSaysGoodbye) {
  EXPECT_EQ(run(EV_INIT).status, ExecStatus::Halted);
  ASSERT_EQ(host_.log_lines.size(), 1u);
  EXPECT_EQ(host_.log_lines[0], "demo: hello from the program image");

  // The first two ticks halt and leave 1, then 2, in tick_count; the third ends with Quit and
  // makes the first quit request.
  for (int tick = 1; tick <= 2; ++tick) {
    EXPECT_EQ(run(EV_SLOW_TICK).status, ExecStatus::Halted) << "tick " << tick;
    EXPECT_EQ(m_.memory.load<uint32_t>(program_.at("tick_count")), static_cast<uint32_t>(tick));
  }
  EXPECT_EQ(host_.quit_requests, 0);
  EXPECT_EQ(run(EV_SLOW_TICK).status, ExecStatus::Quit);
  EXPECT_EQ(host_.quit_requests, 1);

  EXPECT_EQ(run(EV_CLOSE_REQUEST).result, 1);
  EXPECT_EQ(run(EV_QUIT).status, ExecStatus::Halted);
  ASSERT_EQ(host_.log_lines.size(), 3u);
  EXPECT_EQ(host_.log_lines[2], "demo: goodbye");
}

}  // namespace
}  // namespace orva::test
