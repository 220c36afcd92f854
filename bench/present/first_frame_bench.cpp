// Windowed start-up: the time from exec to the first window being mapped on
// an Xvfb of its own, for orva on an idle game (with its sound as it
// starts by default, and with --mute) and for a minimal SDL program that
// shows one frame. Each figure is the median of several starts.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/bench_game.h"
#include "common/bench_processes.h"

namespace {

using orva::bench::BenchGame;
using orva::bench::OwnXvfb;

constexpr const char* IDLE_GAME = R"(
.version 5, 0
.default_entry idle
idle:
    li.w r8e, 0
    halt
)";

constexpr int STARTS = 7;

// Milliseconds from exec to the first top-level window mapped on `display`,
// or a negative figure when none came within five seconds.
double ms_to_first_map(Display* x, const std::vector<std::string>& args, const std::string& display) {
  XSync(x, True);  // nothing left over from the last start
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = orva::bench::spawn(args, {"DISPLAY=" + display});
  double ms = -1;
  const auto deadline = start + std::chrono::seconds(5);
  while (ms < 0 && std::chrono::steady_clock::now() < deadline) {
    while (ms < 0 && XPending(x) > 0) {
      XEvent e;
      XNextEvent(x, &e);
      if (e.type == MapNotify) {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      }
    }
    if (ms >= 0) break;
    pollfd fd{ConnectionNumber(x), POLLIN, 0};
    ::poll(&fd, 1, 5);
  }
  orva::bench::end(pid);
  return ms;
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
  OwnXvfb xvfb;
  Display* x = xvfb.display.empty() ? nullptr : XOpenDisplay(xvfb.display.c_str());
  if (!x) {
    state.SkipWithError("Xvfb is not available");
    for (auto _ : state) {
    }
    return;
  }
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  for (auto _ : state) {
    std::vector<double> starts;
    for (int i = 0; i < STARTS; ++i) starts.push_back(ms_to_first_map(x, args, xvfb.display));
    std::sort(starts.begin(), starts.end());
    state.counters["first_frame_ms"] = starts[starts.size() / 2];
    state.counters["fastest_ms"] = starts.front();
  }
  XCloseDisplay(x);
}

void BM_MinimalSdlFirstFrame(benchmark::State& state) { measure(state, {MINIMAL_PROGRAM}); }
BENCHMARK(BM_MinimalSdlFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrvaFirstFrame(benchmark::State& state) {
  BenchGame game(IDLE_GAME);
  std::vector<std::string> args = {ORVA_PROGRAM, "--data-dir", (game.root / "data").string()};
  if (state.range(0) != 0) args.push_back("--mute");
  args.push_back((game.root / "game").string());
  measure(state, args);
}
BENCHMARK(BM_OrvaFirstFrame)->ArgName("mute")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
