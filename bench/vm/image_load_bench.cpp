// Loading the program image from a file that is in the page cache, per MiB
// of image, beside reading the same file into a buffer that already exists
// (the cost of the bytes themselves). The image load also reports the peak
// memory the load made resident beyond the image's own bytes (counter
// extra_peak_MiB), which is what a buffer of the whole file would cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/owned_runtime.h"
#include "shell/startup.h"
#include "vm/image_loader.h"

namespace orva {
namespace {

constexpr size_t MiB = size_t{1} << 20;

// A folder holding main.zb of `mib` MiB, written once per size.
std::string image_folder(size_t mib) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("orva-image-bench-" + std::to_string(mib))).string() + "/";
  const std::string path = folder + "main.zb";
  if (std::filesystem::exists(path) && std::filesystem::file_size(path) == mib * MiB) return folder;
  std::filesystem::create_directories(folder);
  std::vector<uint8_t> bytes = header_only_image(0, 64 * 1024);
  const auto size = static_cast<uint32_t>(mib * MiB);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(size >> (8 * i));
  bytes.resize(mib * MiB, 0x5A);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return folder;
}

size_t resident_bytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// The peak resident memory since the last reset_peak (VmHWM).
size_t peak_resident_bytes() {
  size_t kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "VmHWM: %zu kB", &kib) == 1) break;
    }
    std::fclose(f);
  }
  return kib * 1024;
}

void reset_peak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

void BM_LoadImage(benchmark::State& state) {
  const auto mib = static_cast<size_t>(state.range(0));
  const std::string folder = image_folder(mib);
  std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
  size_t extra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<OwnedRuntime>();
    rt->files.folders.resource_folder = folder;
    const size_t before = resident_bytes();
    reset_peak();
    state.ResumeTiming();
    if (!load_program_image(*rt)) state.SkipWithError("the image did not load");
    state.PauseTiming();
    const size_t peak = peak_resident_bytes();
    const size_t grown = peak > before ? peak - before : 0;
    if (grown > mib * MiB) extra = std::max(extra, grown - mib * MiB);
    rt.reset();
    state.ResumeTiming();
  }
  (void)quiet;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mib * MiB));
  state.counters["extra_peak_MiB"] = static_cast<double>(extra) / MiB;
}
BENCHMARK(BM_LoadImage)->Arg(16)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ReadFileIntoABuffer(benchmark::State& state) {
  const auto mib = static_cast<size_t>(state.range(0));
  const std::string path = image_folder(mib) + "main.zb";
  std::vector<uint8_t> buffer(mib * MiB);
  std::fill(buffer.begin(), buffer.end(), 0);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mib * MiB));
}
BENCHMARK(BM_ReadFileIntoABuffer)->Arg(16)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orva
