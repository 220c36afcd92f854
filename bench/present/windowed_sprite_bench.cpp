// A game that draws one 8 x 8 sprite per key, played a scripted burst of
// keys in a window under an Xvfb of its own (and headless, for reference):
// events a second, from the difference between a short and a long burst so
// that start-up and the end of the run cancel out. Every event waits for its
// paint, as it does in the game.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_game.h"
#include "common/bench_processes.h"

namespace {

using orva::bench::BenchGame;

// Each character key's press draws an 8 x 8 square, the squares walking
// along rows of the screen.
constexpr const char* SPRITE_GAME = R"(
.version 5, 0
.default_entry idle
.entry EV_CHAR_KEY_DOWN, sprite
.entry EV_CLOSE_REQUEST, allow

idle:
    li.w r8e, 0
    halt
allow:
    li.w r8e, 1
    halt
sprite:
    ld.d r40, [count]
    add.d r40, 1
    st.d r40, [count]
    mov.d r44, r40
    and.d r44, 63
    mul.d r44, 9
    mov.d r46, r40
    shr.d r46, 6
    and.d r46, 31
    mul.d r46, 9
    li.d r3c, 0
    mov.w r8e, r44
    mov.w r8c, r46
    mov.w r8a, r44
    add.w r8a, 7
    mov.w r88, r46
    add.w r88, 7
    li.d r38, 0x3080F0
    svc SVC_FILL_RECT_FILL
    br idle

count: .dword 0
)";

// Seconds from start to exit of one run playing `keys` keys.
double run_seconds(const BenchGame& game, int keys, bool headless, const std::vector<std::string>& env) {
  const std::string script = (game.root / ("keys" + std::to_string(keys) + ".script")).string();
  {
    std::ofstream out(script);
    out << "300 key a\n";
    for (int i = 1; i < keys; ++i) out << "+0 key a\n";
    out << "+0 quit\n";
  }
  std::vector<std::string> args = {ORVA_PROGRAM, "--mute", "--data-dir", (game.root / "data").string(),
                                   "--script",   script};
  if (headless) args.push_back("--headless");
  args.push_back((game.root / "game").string());
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = orva::bench::spawn(args, env);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(benchmark::State& state, bool headless, const std::vector<std::string>& env) {
  BenchGame game(SPRITE_GAME);
  const int few = 500, many = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double short_run = run_seconds(game, few, headless, env);
    const double long_run = run_seconds(game, many, headless, env);
    state.counters["events_per_second"] = double(many - few) / std::max(long_run - short_run, 1e-6);
    state.counters["us_per_event"] = (long_run - short_run) * 1e6 / double(many - few);
  }
}

void BM_SpriteEventsWindowed(benchmark::State& state) {
  orva::bench::OwnXvfb x;
  if (x.display.empty()) {
    state.SkipWithError("Xvfb is not available");
    for (auto _ : state) {
    }
    return;
  }
  measure(state, false, {"DISPLAY=" + x.display});
}
BENCHMARK(BM_SpriteEventsWindowed)->Arg(4500)->Iterations(3)->Unit(benchmark::kSecond);

void BM_SpriteEventsHeadless(benchmark::State& state) { measure(state, true, {}); }
BENCHMARK(BM_SpriteEventsHeadless)->Arg(20500)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
