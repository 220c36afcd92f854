// The demo game played end to end: build/orva runs it headless through
// tests/demo/play.script in a fresh data folder; the screenshots are compared
// with the reference pictures in tests/demo/reference, and the settings file
// the game saved is read back with the runtime's own settings engine.
//
// ORVA_UPDATE_REFERENCES=1 makes the test write the screenshots of this run
// as the new references instead (look at them before committing them).
// ORVA_DEMO_ORVA names another orva program to run. The test is skipped when
// orva does not play scripts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "files/file_system.h"
#include "services/settings_operations.h"
#include "services/settings_text.h"
#include "support/picture_compare.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::compare_pictures;
using test::read_png;

std::string orva_program() {
  if (const char* other = std::getenv("ORVA_DEMO_ORVA")) return other;
  return std::string(ORVA_BINARY_DIR) + "/orva";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `args` in `folder` with standard output and error into files there;
// the exit status, or nothing (after killing it) when it has not ended within
// `timeout`.
std::optional<int> run(const std::vector<std::string>& args, const fs::path& folder,
                       std::chrono::milliseconds timeout) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(20ms);
  }
}

// The screenshots play.script takes, and the one the command line adds.
const char* const SCREENSHOTS[] = {"title.png",       "printed.png",   "catching.png", "level-done.png",
                                   "level-two.png",   "game-over.png", "name.png",     "table.png",
                                   "full-screen.png", "windowed.png",  "resized.png",  "quit-prompt.png"};

// The command line that plays the demo headless with `script` (a file of
// this folder) and the data folder `data`, with `more` options.
std::vector<std::string> demo_command(const fs::path& data, const std::string& script,
                                      const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {
      orva_program(), "--headless",  "--screen", "1024x640",
      "--data-dir",   data.string(), "--script", std::string(ORVA_DEMO_TEST_DIR) + "/" + script};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(std::string(ORVA_BINARY_DIR) + "/games/demo");
  return args;
}

// Compares the screenshots `names` in `shots` with the reference pictures
// (or, with ORVA_UPDATE_REFERENCES=1, makes them the references).
void expect_reference_screens(const fs::path& shots, std::span<const char* const> names) {
  const fs::path reference = fs::path(ORVA_DEMO_TEST_DIR) / "reference";
  const bool update = test::updating_references();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const auto actual = read_png(shots / name);
    ASSERT_TRUE(actual.has_value()) << "no screenshot " << name;
    if (update) {
      fs::create_directories(reference);
      fs::copy_file(shots / name, reference / name, fs::copy_options::overwrite_existing);
      continue;
    }
    const auto expected = read_png(reference / name);
    ASSERT_TRUE(expected.has_value()) << "no reference picture; run with ORVA_UPDATE_REFERENCES=1";
    // Under the virtual clock a run is the same every time: no tolerance.
    EXPECT_EQ(compare_pictures(*expected, *actual, shots / (std::string("diff-") + name), 0), "");
  }
}

class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = make_temp();
    ASSERT_FALSE(work_.empty());
  }
  void TearDown() override {
    if (!work_.empty() && !HasFailure()) fs::remove_all(work_);
  }

  static std::string make_temp() {
    std::string pattern = (fs::temp_directory_path() / "orva-demo-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
  }

  fs::path work_;
};

TEST_F(DemoGame, AScriptedGameShowsTheReferenceScreensAndSavesItsBestScores) {
  const fs::path data = work_ / "data";
  const fs::path shots = work_ / "shots";
  fs::create_directories(shots);
  const std::vector<std::string> args =
      demo_command(data, "play.script",
                   {"--debug-log", (work_ / "debug.log").string(), "--screenshot-at", "1500:from-command-line.png"});
  // The script lasts about 33 seconds; a minute and a half is ample.
  const auto status = run(args, shots, 90s);
  ASSERT_TRUE(status.has_value()) << "the game did not end; its standard error:\n" << read_file(shots / "stderr.txt");
  EXPECT_EQ(*status, 0) << read_file(shots / "stderr.txt");
  // The second close request quit the game through its EV_QUIT handler.
  EXPECT_NE(read_file(work_ / "debug.log").find("Firefly Meadow: goodbye"), std::string::npos);
  EXPECT_EQ(read_file(shots / "stderr.txt").find("still busy"), std::string::npos) << read_file(shots / "stderr.txt");

  expect_reference_screens(shots, SCREENSHOTS);
  // --screenshot-at from the command line takes the same picture as the
  // script's first screenshot.
  const auto title = read_png(shots / "title.png");
  const auto from_command_line = read_png(shots / "from-command-line.png");
  ASSERT_TRUE(title && from_command_line);
  EXPECT_EQ(compare_pictures(*title, *from_command_line, shots / "diff-from-command-line.png", 0), "");

  // The settings file: both sections pass their checksums, the new score is
  // fourth, and one game was played.
  FileSystem files;
  files.folders.resource_folder = std::string(ORVA_BINARY_DIR) + "/games/demo/";
  files.folders.data_folder = (data / "Talvenor" / "Firefly Meadow").string() + "/";
  SettingsText settings;
  ASSERT_EQ(settings_load(settings, files, "meadow.ini"), SETTINGS_LOADED)
      << read_file(data / "Talvenor" / "Firefly Meadow" / "meadow.ini");
  ASSERT_EQ(settings_select(settings, "HighScores"), 1);
  const struct {
    const char* key;
    const char* name;
    uint32_t score;
  } table[] = {
      {"e0", "Luna", 300}, {"e1", "Glim", 240}, {"e2", "Wick", 180}, {"e3", "Tester", 175}, {"e4", "Ember", 120}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.key);
    ASSERT_GT(settings_find_key(settings, row.key), 0);
    std::array<uint8_t, 32> name{};
    EXPECT_EQ(settings_read_string(settings, name), int32_t(std::string(row.name).size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), row.name);
    const SettingsNumber score = settings_read_int(settings);
    EXPECT_EQ(score.status, 1);
    EXPECT_EQ(score.value, row.score);
  }
  ASSERT_EQ(settings_select(settings, "Stats"), 1);
  ASSERT_GT(settings_find_key(settings, "games"), 0);
  EXPECT_EQ(settings_read_int(settings).value, 1u);

  // The score sheet printed from the title (before the game): headless, the
  // document is only saved in the data folder's Printouts folder.
  std::vector<fs::path> documents;
  const fs::path printouts = data / "Talvenor" / "Firefly Meadow" / "Printouts";
  if (fs::is_directory(printouts)) {
    for (const auto& entry : fs::directory_iterator(printouts)) {
      if (entry.path().extension() == ".pdf") documents.push_back(entry.path());
    }
  }
  ASSERT_EQ(documents.size(), 1u) << "one printed score sheet expected in " << printouts;
  if (run({"/usr/bin/pdftotext", documents[0].string(), (work_ / "sheet.txt").string()}, work_, 20s) == 0) {
    const std::string sheet = read_file(work_ / "sheet.txt");
    for (const char* expected : {"Firefly Meadow", "1. Luna", "300", "5. Spark", "60"}) {
      EXPECT_NE(sheet.find(expected), std::string::npos) << expected << " not in the sheet:\n" << sheet;
    }
  }
}

// With a data folder that cannot be written (a regular file stands where its
// parent folder should be), printing is refused and the title says so, and
// the scores the game saves as it quits are reported as not saved: each
// failure is one line on standard error with the path and the reason.
TEST_F(DemoGame, AnUnwritableDataFolderIsReportedAndTheTitleSaysSo) {
  const fs::path shots = work_ / "shots";
  fs::create_directories(shots);
  std::ofstream(work_ / "blocked") << "not a folder";
  const fs::path data = work_ / "blocked" / "data";
  const std::vector<std::string> args = demo_command(data, "unwritable.script");
  const auto status = run(args, shots, 30s);
  const std::string said = read_file(shots / "stderr.txt");
  ASSERT_TRUE(status.has_value()) << "the game did not end; its standard error:\n" << said;
  EXPECT_EQ(*status, 0) << said;
  const std::string folder = (data / "Talvenor" / "Firefly Meadow").string();
  const std::string not_a_folder = std::strerror(ENOTDIR);
  for (const std::string& line :
       {"orva: cannot print into " + folder + "/Printouts/: " + not_a_folder + "\n",
        "orva: cannot save the settings file " + folder + "/meadow.ini: " + not_a_folder + "\n"}) {
    const size_t at = said.find(line);
    EXPECT_NE(at, std::string::npos) << line << "is not in:\n" << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << line << "is said more than once";
  }
  const char* const screens[] = {"print-refused.png"};
  expect_reference_screens(shots, screens);
}

}  // namespace
}  // namespace orva
