// CPU time of an idle game, in per cent of one core, measured on whole
// processes over a few seconds of wall time: orva on an image that does
// nothing (headless, and in a window under an Xvfb of its own, both with
// --mute) and the minimal program with the same wake-ups. Each benchmark
// reports the figure as the counter "cpu_percent" (all threads, from the
// scheduler's nanosecond counts), and its busiest thread's share.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "asm/assembler.h"
#include "text/font_file_builder.h"

namespace {

namespace fs = std::filesystem;
constexpr auto SETTLE = std::chrono::seconds(1);
constexpr auto MEASURED = std::chrono::seconds(4);

constexpr const char* IDLE_IMAGE = R"(
.version 5, 0
.default_entry idle
idle:
    li.w r8e, 0
    halt
)";

// A game folder with the idle image and a one-glyph fonts file.
struct IdleGame {
  fs::path root;
  IdleGame() {
    std::string templ = (fs::temp_directory_path() / "orva-idle-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    root = templ;
    fs::create_directories(root / "game");
    const auto image = orva::asm_tool::assemble(IDLE_IMAGE, "idle.zbs");
    if (!image.ok) std::abort();
    std::ofstream(root / "game" / "main.zb", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.image.data()), static_cast<std::streamsize>(image.image.size()));
    orva::test::FontSpec font;
    font.height = 8;
    font.other = orva::test::GlyphSpec{2, 0, 3, {"##", "##"}};
    const auto fonts = orva::test::build_fonts_file({font});
    std::ofstream(root / "game" / "fonts", std::ios::binary)
        .write(reinterpret_cast<const char*>(fonts.data()), static_cast<std::streamsize>(fonts.size()));
  }
  ~IdleGame() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> raw;
    for (const std::string& a : args) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    ::execvp(raw[0], raw.data());
    ::_exit(127);
  }
  return pid;
}

void end(pid_t pid) {
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Time each thread of a running process has spent on a CPU, in
// nanoseconds, by thread id.
std::map<std::string, long long> thread_cpu_ns(pid_t pid) {
  std::map<std::string, long long> out;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (in >> ns) out[task.path().filename().string()] = ns;
  }
  return out;
}

// Runs `args` (after it has settled), measures its CPU share, ends it.
void measure(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  for (auto _ : state) {
    const pid_t pid = spawn(args, env);
    std::this_thread::sleep_for(SETTLE);
    const auto before = thread_cpu_ns(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(MEASURED);
    const auto after = thread_cpu_ns(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    end(pid);
    if (before.empty() || after.empty()) {
      state.SkipWithError("the program did not keep running");
      return;
    }
    long long total = 0, busiest = 0;
    for (const auto& [tid, ns] : after) {
      const auto was = before.find(tid);
      const long long used = ns - (was == before.end() ? 0 : was->second);
      total += used;
      busiest = std::max(busiest, used);
    }
    const double per_cent = 100.0 / (seconds * 1e9);
    state.counters["cpu_percent"] = double(total) * per_cent;
    state.counters["busiest_thread_percent"] = double(busiest) * per_cent;
  }
}

std::vector<std::string> orva_args(const IdleGame& game, bool headless) {
  std::vector<std::string> args = {ORVA_PROGRAM, "--mute", "--data-dir", (game.root / "data").string()};
  if (headless) args.push_back("--headless");
  args.push_back((game.root / "game").string());
  return args;
}

void BM_Baseline(benchmark::State& state) { measure(state, {BASELINE_PROGRAM}); }

void BM_OrvaHeadless(benchmark::State& state) {
  IdleGame game;
  measure(state, orva_args(game, true));
}

// An Xvfb that picks a free display and says which.
struct OwnXvfb {
  pid_t pid = -1;
  std::string display;
  OwnXvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stderr);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n > 0) display = ":" + std::to_string(std::atoi(buf));
  }
  ~OwnXvfb() {
    if (pid > 0) end(pid);
  }
};

void BM_OrvaWindow(benchmark::State& state) {
  OwnXvfb x;
  if (x.display.empty()) {
    state.SkipWithError("Xvfb is not available");
    for (auto _ : state) {
    }
    return;
  }
  IdleGame game;
  measure(state, orva_args(game, false), {"DISPLAY=" + x.display});
}

BENCHMARK(BM_Baseline)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OrvaHeadless)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OrvaWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
