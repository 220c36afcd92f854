/*
 * Sets up a throwaway game folder and runs the real orva program on it, so that tests can watch it
 * from outside. GameFolder writes a fonts file and, if wanted, an image assembled from source.
 * OrvaProcess then starts orva with its trace and output going to files in that folder. Tests poll
 * those files for text, wait for the exit status, and break the trace into event lines. The folder
 * must outlive the process object, which keeps only paths into it.
 */
#include "orva_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "asm/assembler.h"
#include "text/font_file_builder.h"

namespace orva::test {

namespace fs = std::filesystem;

GameFolder::GameFolder(const std::string& source, bool with_image) {
  std::string templ = (fs::temp_directory_path() / "orva-shell-XXXXXX").string();
  if (!::mkdtemp(templ.data())) ADD_FAILURE() << "mkdtemp failed";
  root_ = templ;
  fs::create_directories(game());
  fs::create_directories(data());
  // A fonts file with one small font: the runtime does not start without.
  FontSpec font;
  font.height = 8;
  font.other = GlyphSpec{2, 0, 3, {"##", "##"}};
  const std::vector<uint8_t> fonts = build_fonts_file({font});
  std::ofstream(game() + "/fonts", std::ios::binary)
      .write(reinterpret_cast<const char*>(fonts.data()), static_cast<std::streamsize>(fonts.size()));
  // Without an image the folder still has its fonts file, so a test can see what orva does when
  // main.zb alone is absent.
  if (!with_image) return;
  const auto result = asm_tool::assemble(source, "test.zbs");
  if (!result.ok) {
    ADD_FAILURE() << result.diagnostics_text();
    return;
  }
  std::ofstream out(game() + "/main.zb", std::ios::binary);
  out.write(reinterpret_cast<const char*>(result.image.data()), static_cast<std::streamsize>(result.image.size()));
}

// The error_code overload keeps a failed removal from throwing out of the destructor. Setting
// ORVA_KEEP_TEST_FILES to any value, even an empty one, leaves the files for inspection.
GameFolder::~GameFolder() {
  std::error_code ec;
  if (!root_.empty() && !std::getenv("ORVA_KEEP_TEST_FILES")) fs::remove_all(root_, ec);
}

// A file that does not exist yet reads as empty, which lets the polling below begin before orva
// has created it.
std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

OrvaProcess::OrvaProcess(const GameFolder& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
  stderr_path_ = folder.file("stderr.txt");
  trace_path_ = folder.file("trace.txt");
  std::vector<std::string> argv = {std::string(ORVA_BINARY_DIR) + "/orva",
                                   "--data-dir",
                                   folder.data(),
                                   "--name",
                                   "Test Game",
                                   "--trace",
                                   trace_path_,
                                   "--debug-log",
                                   "-"};
  // The caller's arguments go between the fixed options and the game folder, which stays last as
  // GAME.
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(folder.game());
  pid_ = ::fork();
  if (pid_ == 0) {
    // Both output streams share one open file and so one write position: their text is interleaved
    // instead of overwritten.
    const int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) {
      ::dup2(err, 2);
      ::dup2(err, 1);
    }
    // The player's configuration and window places of the test's own, never
    // those of whoever runs the tests.
    ::setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder.path() + "/state").c_str(), 1);
    // These entries, in the form NAME=value, come after the two settings above and can override
    // them. putenv keeps the pointer instead of copying, which is fine because the strings last
    // until execv.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    // execv returns only on failure. The child then leaves through _exit with 127, without running
    // the exit handlers inherited from the test program.
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  if (pid_ < 0) ADD_FAILURE() << "fork failed";
}

// Kills and reaps a child that is still running, so no process or zombie outlasts the test.
OrvaProcess::~OrvaProcess() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }
}

std::optional<int> OrvaProcess::wait(std::chrono::milliseconds timeout) {
  // waitpid can report the end of a child only once, so the stored status answers every later
  // call.
  if (status_ || pid_ <= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int st = 0;
    const pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // An exit status of 3 gives 3, and an end by SIGTERM gives 128 + 15 = 143. ended_by_signal_
      // tells that apart from a plain exit with 143.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      ended_by_signal_ = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
      return status_;
    }
    // Checked after waitpid, so a timeout of zero still looks once. running() relies on this.
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void OrvaProcess::signal(int sig) {
  // Once the child has been reaped its number may belong to another process, so nothing is sent.
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

bool OrvaProcess::running() { return !wait(std::chrono::milliseconds(0)).has_value(); }

std::string OrvaProcess::stderr_text() const { return read_text_file(stderr_path_); }
std::string OrvaProcess::trace_text() const { return read_text_file(trace_path_); }

namespace {

// Reads the whole file each round, so text written before the call counts too. It does not notice
// the process ending, and then waits out the full timeout.
bool wait_for_file_text(const std::string& path, const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (read_text_file(path).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

bool OrvaProcess::wait_for_trace(const std::string& text, std::chrono::milliseconds timeout) const {
  return wait_for_file_text(trace_path_, text, timeout);
}

bool OrvaProcess::wait_for_stderr(const std::string& text, std::chrono::milliseconds timeout) const {
  return wait_for_file_text(stderr_path_, text, timeout);
}

// Turns the sample line below into "EV_KEY_DOWN 1 2 3 -> 0". The code in brackets and the
// instruction count are dropped, so tests need not depend on them.
std::vector<std::string> event_lines(const std::string& trace) {
  // "event EV_KEY_DOWN (96) p1=1 p2=2 p3=3 -> result 0 after N instructions"
  std::vector<std::string> out;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("event ", 0) != 0) continue;
    std::istringstream f(line.substr(6));
    std::string name, code, p1, p2, p3, arrow, word, result;
    f >> name >> code >> p1 >> p2 >> p3 >> arrow >> word >> result;
    auto value = [](const std::string& s) { return s.substr(s.find('=') + 1); };
    out.push_back(name + " " + value(p1) + " " + value(p2) + " " + value(p3) + " -> " + result);
  }
  return out;
}

int count_events(const std::string& trace, const std::string& name) {
  int n = 0;
  // The added space makes the name match whole: EV_KEY does not count EV_KEY_DOWN.
  for (const std::string& l : event_lines(trace)) n += l.rfind(name + " ", 0) == 0;
  return n;
}

}  // namespace orva::test
