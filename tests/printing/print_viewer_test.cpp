// Handing printed documents to the desktop's viewer: which command, when it
// starts, its arguments without a shell, where its output goes, and how
// often a game that prints in a loop may start one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/print_viewer.h"
#include "pdf_tools.h"
#include "scoped_env.h"

namespace orva::test {
namespace {

// Calls the functions that choose, split, gate and start a viewer, first on a bare PrintViewer and
// then with real child processes. A PrintViewer carries the settings and also the state behind the
// start interval, so the order of calls on one object matters. Children run on their own after a
// start returns; the tests therefore poll for files the children leave before checking results.
TEST(PrintViewer, ProgramComesFromTheSettingThenTheEnvironment) {
  PrintViewer viewer;
  {
    ScopedEnv unset("ORVA_PDF_VIEWER", nullptr);
    EXPECT_EQ(viewer_program(viewer), "xdg-open");
  }
  ScopedEnv chosen("ORVA_PDF_VIEWER", "evince");
  EXPECT_EQ(viewer_program(viewer), "evince");
  // The environment still says evince here, so this shows the viewer's own setting winning over
  // it.
  viewer.command = "okular";
  EXPECT_EQ(viewer_program(viewer), "okular");
}

TEST(PrintViewer, StartsOnlyWithADisplayUnlessTheViewerIsSetToNothing) {
  PrintViewer viewer;
  ScopedEnv display("DISPLAY", ":0");
  // Cleared so that DISPLAY alone decides; otherwise the last check would depend on the desktop
  // the tests run on.
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  {
    // Set but empty differs from not set: empty turns the viewer off, while not set, further down,
    // falls back to the default program.
    ScopedEnv none("ORVA_PDF_VIEWER", "");
    EXPECT_FALSE(viewer_wanted(viewer));
  }
  ScopedEnv chosen("ORVA_PDF_VIEWER", "evince");
  EXPECT_TRUE(viewer_wanted(viewer));
  ScopedEnv not_set("ORVA_PDF_VIEWER", nullptr);
  EXPECT_TRUE(viewer_wanted(viewer));
  viewer.enabled = false;  // headless
  EXPECT_FALSE(viewer_wanted(viewer));
  // Switched on again so that the missing display is the one reason left for the final false.
  viewer.enabled = true;
  ScopedEnv no_display("DISPLAY", nullptr);
  EXPECT_FALSE(viewer_wanted(viewer));
}

TEST(PrintViewer, PathReachesTheProgramAsOneArgumentWithoutAShell) {
  ScratchFolder folder;
  // A shell would split this at the spaces and run what follows ";".
  const std::filesystem::path odd = folder.path() / "a b; touch injected";
  // touch creates a file named exactly as its argument, so the file's existence shows that the
  // path arrived whole.
  ASSERT_TRUE(start_viewer({"touch"}, odd.string()));
  for (int i = 0; i < 500 && !std::filesystem::exists(odd); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(odd));
  // Split at the spaces, the path would have left a file "a" in the folder; a shell would also
  // have made "injected" in the working directory.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a"));
  EXPECT_FALSE(std::filesystem::exists("injected"));

  // A program that cannot be found must come back as false to the caller, not fail unseen in the
  // child.
  EXPECT_FALSE(start_viewer({"orva-no-such-viewer"}, odd.string()));
  EXPECT_FALSE(start_viewer({}, odd.string()));
}

TEST(PrintViewer, CommandIsSplitIntoWordsWithoutAShell) {
  struct Case {
    std::string command;
    std::vector<std::string> words;
  };
  // Runs of spaces and tabs separate words and yield no empty ones, even at the ends; ";" is an
  // ordinary character.
  const Case cases[] = {
      {"xdg-open", {"xdg-open"}},
      {"evince --fullscreen", {"evince", "--fullscreen"}},
      {"  okular\t--page 2  ", {"okular", "--page", "2"}},
      {"viewer ;rm -rf x", {"viewer", ";rm", "-rf", "x"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_words(c.command), c.words) << c.command;
}

TEST(PrintViewer, StartsAtMostOncePerInterval) {
  using namespace std::chrono_literals;
  PrintViewer viewer;
  // Times are passed in, so five seconds are tested without sleeping.
  const auto t0 = std::chrono::steady_clock::time_point{} + 1000s;
  struct Step {
    std::chrono::milliseconds after;
    bool allowed;
  };
  // Refused tries do not extend the wait: 10 and 4999 ms are refused, yet 5000 is allowed. That
  // start opens a new interval, so 5001 is refused.
  const Step steps[] = {{0ms, true}, {10ms, false}, {4999ms, false}, {5000ms, true}, {5001ms, false}, {20000ms, true}};
  for (const Step& s : steps) EXPECT_EQ(viewer_start_allowed(viewer, t0 + s.after), s.allowed) << s.after.count();
}

// A viewer that records its arguments (one line per start) and writes to
// its standard output and error.
class FakeViewer : public ::testing::Test {
 protected:
  FakeViewer() {
    script = folder.path() / "viewer.sh";
    record = folder.path() / "record.txt";
    // The done file is touched last, so once it exists the record and both output lines are
    // written. Its name holds the shell's process id, which keeps the files of separate starts
    // apart.
    std::ofstream(script) << "#!/bin/sh\necho \"$*\" >> '" << record.string()
                          << "'\necho viewer-out\necho viewer-err >&2\ntouch \"$(dirname \"$0\")/done-$$\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

  std::vector<std::string> records() const {
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Waits (up to 5 s) until `n` starts have finished.
  void wait_for_finished(size_t n) const {
    for (int i = 0; i < 500 && finished() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  size_t finished() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
      n += e.path().filename().string().rfind("done-", 0) == 0 ? 1 : 0;
    return n;
  }

  ScratchFolder folder;
  std::filesystem::path script, record;
};

TEST_F(FakeViewer, EnvironmentCommandMayCarryArguments) {
  ScopedEnv display("DISPLAY", ":0");
  ScopedEnv command("ORVA_PDF_VIEWER", (script.string() + " --fullscreen  --page=1").c_str());
  PrintViewer viewer;
  testing::internal::CaptureStderr();
  show_printout(viewer, "/tmp/doc one.pdf");
  wait_for_finished(1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("could not start"), std::string::npos) << log;
  EXPECT_EQ(records(), std::vector<std::string>{"--fullscreen --page=1 /tmp/doc one.pdf"});
}

TEST_F(FakeViewer, OutputGoesToTheDebugLogElseNowhere) {
  const std::filesystem::path log_path = folder.path() / "debug.log";
  const int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(log_fd, 0);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(start_viewer({script.string()}, "a.pdf", log_fd));
  // The first viewer must finish before the second starts, so their output cannot mix.
  wait_for_finished(1);
  ASSERT_TRUE(start_viewer({script.string()}, "b.pdf", -1));
  wait_for_finished(2);
  // The capture covers both children: one that inherited the test's standard error would show up
  // here.
  const std::string own_stderr = testing::internal::GetCapturedStderr();
  ::close(log_fd);
  EXPECT_EQ(own_stderr, "");
  std::ifstream in(log_path);
  std::stringstream logged;
  logged << in.rdbuf();
  EXPECT_EQ(logged.str(), "viewer-out\nviewer-err\n");
}

TEST_F(FakeViewer, PrintingInALoopStartsOneViewerAndLogsTheRest) {
  ScopedEnv display("DISPLAY", ":0");
  PrintViewer viewer;
  viewer.command = script.string();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; ++i) show_printout(viewer, "/tmp/printout " + std::to_string(i) + ".pdf");
  wait_for_finished(1);
  // Any further viewer would have been started by now; give it time to
  // write its record.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(records(), std::vector<std::string>{"/tmp/printout 0.pdf"});
  size_t saved = 0, held = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    saved += line.rfind("orva: printed document saved as ", 0) == 0 ? 1 : 0;
    held += line.rfind("orva: viewer not started", 0) == 0 ? 1 : 0;
  }
  // All 20 documents are reported as saved, but after the first start the other 19 fall inside the
  // interval.
  EXPECT_EQ(saved, 20u);
  EXPECT_EQ(held, 19u);
}

}  // namespace
}  // namespace orva::test
