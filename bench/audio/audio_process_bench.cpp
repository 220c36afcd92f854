// The orva program started headless on a game that does nothing, in runs
// that differ only in whether a SoundFont is loaded (it is, in the
// background, when the sound is recorded and not muted):
//   BM_FirstEvent*  from exec until the trace reports the first event run,
//                   so what the load costs the start-up;
//   BM_Idle*        the processor time the idle program takes a second,
//                   once started (mostly the audio thread's), and its
//                   resident memory.
//
//   ORVA_BENCH_ORVA=/path/to/orva   time another build of the program
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "asm/assembler.h"
#include "text/font_file_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* IDLE_GAME = R"(
.version 5, 0
.entry EV_INIT, idle
.entry EV_START, idle
idle:
    li.w r8e, 0
    halt
)";

struct Game {
  fs::path root = fs::temp_directory_path() / ("orva-startup-bench-" + std::to_string(::getpid()));
  Game() {
    fs::create_directories(root / "game");
    fs::create_directories(root / "data");
    orva::test::FontSpec font;
    font.height = 8;
    font.other = orva::test::GlyphSpec{2, 0, 3, {"##", "##"}};
    write("game/fonts", orva::test::build_fonts_file({font}));
    const auto image = orva::asm_tool::assemble(IDLE_GAME, "idle.zbs");
    if (!image.ok) std::abort();
    write("game/main.zb", image.image);
  }
  ~Game() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

std::string orva_binary() {
  if (const char* other = std::getenv("ORVA_BENCH_ORVA")) return other;
  return std::string(ORVA_BINARY_DIR) + "/orva";
}

// A running orva whose standard error (the trace) comes through a pipe.
class Orva {
 public:
  Orva(const Game& game, const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {orva_binary(), "--headless", "--trace",
                                     "-",           "--data-dir", (game.root / "data").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back((game.root / "game").string());
    int fds[2];
    if (::pipe(fds) != 0) return;
    started_ = std::chrono::steady_clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    trace_ = fds[0];
  }
  ~Orva() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
    if (trace_ >= 0) ::close(trace_);
  }
  // Seconds from just before exec until the first trace line (negative when
  // none came).
  double wait_for_first_event() {
    std::string seen;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(trace_, buffer, sizeof buffer);
      if (n <= 0) return -1;
      seen.append(buffer, static_cast<size_t>(n));
      if (seen.find("event ") != std::string::npos) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        // The rest of the trace is read and dropped, so that writing it never
        // holds the program up.
        drain_ = std::thread([fd = trace_] {
          char rest[4096];
          while (::read(fd, rest, sizeof rest) > 0) {
          }
        });
        return seconds;
      }
    }
  }
  // User plus system time so far, in seconds.
  double cpu_seconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stoull(f);
      if (i == 15) stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  // Resident memory now, in MiB.
  double resident_mib() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int trace_ = -1;
  std::thread drain_;
  std::chrono::steady_clock::time_point started_;
};

const Game& game() {
  static const Game g;
  return g;
}

std::vector<std::string> with_paths(std::vector<std::string> args) {
  for (std::string& a : args)
    if (a == "OUT") a = (game().root / "out.wav").string();
  return args;
}

void first_event(benchmark::State& state, const std::vector<std::string>& extra) {
  const std::vector<std::string> args = with_paths(extra);
  for (auto _ : state) {
    Orva orva(game(), args);
    const double s = orva.wait_for_first_event();
    if (s < 0) {
      state.SkipWithError("orva reported no event");
      return;
    }
    state.SetIterationTime(s);
  }
}

// Each iteration: one second of the idle program, timed as its processor
// time (the counter cpu_percent is the same as a share of one core).
void idle(benchmark::State& state, const std::vector<std::string>& extra) {
  const std::vector<std::string> args = with_paths(extra);
  Orva orva(game(), args);
  if (orva.wait_for_first_event() < 0) {
    state.SkipWithError("orva reported no event");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the load, if any, is over
  double total = 0;
  for (auto _ : state) {
    const double before = orva.cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double used = orva.cpu_seconds() - before;
    state.SetIterationTime(used);
    total += used;
  }
  state.counters["cpu_percent"] = 100.0 * total / static_cast<double>(state.iterations());
  state.counters["resident_mib"] = orva.resident_mib();
}

const std::vector<std::string> HEADLESS = {};
const std::vector<std::string> RECORDED = {"--audio-out", "OUT"};                  // loads the SoundFont
const std::vector<std::string> RECORDED_MUTED = {"--audio-out", "OUT", "--mute"};  // the same without

void BM_FirstEventHeadless(benchmark::State& state) { first_event(state, HEADLESS); }
void BM_FirstEventRecordedWithSoundFont(benchmark::State& state) { first_event(state, RECORDED); }
void BM_FirstEventRecordedWithoutSoundFont(benchmark::State& state) { first_event(state, RECORDED_MUTED); }
void BM_IdleHeadless(benchmark::State& state) { idle(state, HEADLESS); }
void BM_IdleRecordedWithSoundFont(benchmark::State& state) { idle(state, RECORDED); }

BENCHMARK(BM_FirstEventHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEventRecordedWithSoundFont)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEventRecordedWithoutSoundFont)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IdleHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IdleRecordedWithSoundFont)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
