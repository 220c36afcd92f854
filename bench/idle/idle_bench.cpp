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

#include "common/bench_game.h"
#include "common/bench_processes.h"

namespace {

namespace fs = std::filesystem;
using orva::bench::end;
using orva::bench::OwnXvfb;
using orva::bench::spawn;
constexpr auto SETTLE = std::chrono::seconds(1);
constexpr auto MEASURED = std::chrono::seconds(4);

constexpr const char* IDLE_IMAGE = R"(
.version 5, 0
.default_entry idle
idle:
    li.w r8e, 0
    halt
)";

using IdleGame = orva::bench::BenchGame;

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
  IdleGame game(IDLE_IMAGE);
  measure(state, orva_args(game, true));
}

void BM_OrvaWindow(benchmark::State& state) {
  OwnXvfb x;
  if (x.display.empty()) {
    state.SkipWithError("Xvfb is not available");
    for (auto _ : state) {
    }
    return;
  }
  IdleGame game(IDLE_IMAGE);
  measure(state, orva_args(game, false), {"DISPLAY=" + x.display});
}

BENCHMARK(BM_Baseline)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OrvaHeadless)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OrvaWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
